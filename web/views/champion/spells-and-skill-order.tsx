// The two summoner spells with their pickers, and the order in which the abilities are levelled.
import { ChevronRight } from "lucide-react";
import { Fragment } from "react";
import { useChampionAbilities } from "../../bridge/queries/champion-abilities";
import { useSummonerSpells } from "../../bridge/queries/summoner-spells";
import type { AbilitySlot, ChampionPageReply } from "../../bridge/types";
import type { SpellPair } from "../../persistence/rune-overrides";
import { GameAssetImage } from "../../ui/game-images";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../ui/tooltip";
import { recommendedSpells, spellModeOf, spellOptionsForMode, type SpellSlot } from "./spell-rules";
import { SpellPicker } from "./spell-picker";
import { TooltipCard } from "./tooltip-card";

const SKILL_LETTERS = ["Q", "W", "E"] as const;
type SkillLetter = (typeof SKILL_LETTERS)[number];

// Upper-cased, only Q, W and E, in the reply's order.
export function skillOrderOf(reply: Pick<ChampionPageReply, "skillPriority">): SkillLetter[] {
  return (reply.skillPriority?.order ?? [])
    .map((letter) => String(letter).toUpperCase())
    .filter((letter): letter is SkillLetter => (SKILL_LETTERS as readonly string[]).includes(letter));
}

const ABILITY_KEYS: Readonly<Record<SkillLetter, "q" | "w" | "e">> = { Q: "q", W: "w", E: "e" };

function AbilityPicture({ ability, letter, className }: { ability: AbilitySlot | null | undefined; letter: string; className: string }) {
  return <GameAssetImage path={ability?.icon || undefined} alt={letter} className={className} />;
}

function SkillOrder({ reply }: { reply: ChampionPageReply }) {
  const abilities = useChampionAbilities(reply.champion.id).data;
  const letters = skillOrderOf(reply);
  if (letters.length === 0) return <p className="text-sm text-muted-foreground">Unavailable.</p>;
  return (
    <ol aria-label="Spell order" className="flex items-center gap-1.5">
      {letters.map((letter, index) => {
        const ability = abilities?.[ABILITY_KEYS[letter]];
        const title = ability?.name ? `${letter} — ${ability.name}` : letter;
        return (
          <Fragment key={`${letter}${index}`}>
            {index > 0 ? <ChevronRight className="size-4 text-muted-foreground" aria-hidden="true" /> : null}
            <li aria-label={title} className="relative">
              <Tooltip>
                <TooltipTrigger asChild>
                  <span className="relative inline-flex">
                    <AbilityPicture ability={ability} letter={letter} className="size-10 rounded-lg" />
                    <span className="absolute -right-1 -bottom-1 inline-flex size-4 items-center justify-center rounded bg-panel text-[0.6rem] font-semibold">
                      {letter}
                    </span>
                  </span>
                </TooltipTrigger>
                <TooltipContent className="bg-accent p-3">
                  <TooltipCard
                    icon={<AbilityPicture ability={ability} letter={letter} className="size-10 rounded-lg" />}
                    title={title}
                    description={ability?.description}
                  />
                </TooltipContent>
              </Tooltip>
            </li>
          </Fragment>
        );
      })}
    </ol>
  );
}

export interface SpellsAndSkillOrderProps {
  reply: ChampionPageReply;
  spells?: SpellPair | undefined;
  // No pair: back to the recommended spells.
  onSpellsChange: (pair: SpellPair | undefined) => void;
  hasPreferredSpells: boolean;
  gameMode?: string | undefined;
  spellPosition: string;
}

export function SpellsAndSkillOrder({ reply, spells, onSpellsChange, hasPreferredSpells, gameMode, spellPosition }: SpellsAndSkillOrderProps) {
  const spellData = useSummonerSpells();
  const pair = spells ?? recommendedSpells(reply);
  const mode = spellModeOf(reply.queue, gameMode);
  const options = spellData.data ? spellOptionsForMode(spellData.data.values(), mode) : [];
  const replySpells = reply.summonerSpells?.[0]?.spells ?? [];
  const nameOf = (spellId: number) =>
    spellData.data?.get(spellId)?.name ?? replySpells.find((spell) => spell.id === spellId)?.name ?? "Summoner spell";
  const slots: SpellSlot[] = ["spell1Id", "spell2Id"];

  return (
    <div className="flex flex-wrap items-start justify-between gap-6">
      <div className="flex flex-col gap-2">
        <h4 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Summoner Spells</h4>
        {pair ? (
          <>
            <div className="flex items-center gap-2">
              {slots.map((slot) => (
                <SpellPicker
                  key={`${reply.champion.id}:${mode}:${slot}`}
                  pair={pair}
                  slot={slot}
                  spellName={nameOf(pair[slot])}
                  options={options}
                  loading={spellData.isPending}
                  onChange={onSpellsChange}
                  position={spellPosition}
                />
              ))}
            </div>
            {hasPreferredSpells ? (
              <button
                type="button"
                onClick={() => onSpellsChange(undefined)}
                className="w-fit text-xs text-muted-foreground underline underline-offset-2 hover:text-foreground"
              >
                Use recommended spells
              </button>
            ) : null}
          </>
        ) : (
          <p className="text-sm text-muted-foreground">Unavailable.</p>
        )}
      </div>
      <div className="flex flex-col gap-2">
        <h4 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Spell Order</h4>
        <SkillOrder reply={reply} />
      </div>
    </div>
  );
}
