// The body of both champion views: summary, the editable runes with the spells and skill order,
// the items, and the matchups.
import { memo, type ReactNode } from "react";
import type { ChampionPageReply } from "../../bridge/types";
import type { RuneSelection, SpellPair } from "../../persistence/rune-overrides";
import { AnimatedContainer } from "../../ui/animated-container";
import { Card, CardContent } from "../../ui/card";
import { useStableCallback } from "../../ui/use-stable-callback";
import { ChampionSummary } from "./champion-summary";
import { ItemBuildPanel } from "./item-build-panel";
import { MatchupsCard } from "./matchups-card";
import { RuneEditor } from "./rune-editor";
import { SpellsAndSkillOrder } from "./spells-and-skill-order";

export interface BuildPanelProps {
  reply: ChampionPageReply;
  defaultMatchupRole?: string | undefined;
  showMatchups?: boolean;
  showSummary?: boolean;
  runeActions?: ReactNode;
  enemyBuild?: ReactNode;
  selection?: RuneSelection | undefined;
  onRuneChange?: ((selection: RuneSelection) => void) | undefined;
  spells?: SpellPair | undefined;
  onSpellsChange: (pair: SpellPair | undefined) => void;
  hasPreferredSpells: boolean;
  gameMode?: string | undefined;
  spellPosition?: string | undefined;
}

// The rune editor and the spells are dozens of icons with tooltips, the same for every event of a
// champion select until the player's champion, reply or choice changes: memoised, with handlers
// that keep their identity, they are skipped when the view around them re-renders.
const StableRuneEditor = memo(RuneEditor);
const StableSpellsAndSkillOrder = memo(SpellsAndSkillOrder);
const ignore = () => {};

const LATER_SLOTS = [
  ["4th", "item4"],
  ["5th", "item5"],
  ["6th", "item6"],
] as const;

export function BuildPanel({
  reply,
  defaultMatchupRole,
  showMatchups = true,
  showSummary = true,
  runeActions,
  enemyBuild,
  selection,
  onRuneChange,
  spells,
  onSpellsChange,
  hasPreferredSpells,
  gameMode,
  spellPosition,
}: BuildPanelProps) {
  const { champion, queue, lane } = reply;
  const matchupRole = defaultMatchupRole ?? lane;
  const laterSlots = LATER_SLOTS.map(([label, key]) => ({ label, picks: (reply[key] ?? []).slice(0, 4) }));
  const fadeKey = [champion.id, queue, lane, reply.tier, reply.region, reply.updatedAt ?? ""].join(":");
  const runeChange = useStableCallback(onRuneChange ?? ignore);
  const spellsChange = useStableCallback(onSpellsChange);

  return (
    <AnimatedContainer transitionKey={fadeKey} animateHeight={false}>
      <div data-slot="build-panel" className="flex flex-col gap-4">
        {showSummary ? (
          <Card size="sm">
            <CardContent>
              <ChampionSummary champion={champion} stats={reply.stats} />
            </CardContent>
          </Card>
        ) : null}
        <div className="grid gap-4 lg:grid-cols-3">
          <Card size="sm" role="region" aria-label="Runes and spells" className="lg:col-span-2">
            <CardContent className="flex flex-col gap-4">
              {runeActions ? <AnimatedContainer>{runeActions}</AnimatedContainer> : null}
              <StableRuneEditor reply={reply} selection={selection} onChange={onRuneChange ? runeChange : undefined} />
              <section aria-label="Summoner spells and skill order" className="border-t border-glass-border pt-4">
                <StableSpellsAndSkillOrder
                  reply={reply}
                  spells={spells}
                  onSpellsChange={spellsChange}
                  hasPreferredSpells={hasPreferredSpells}
                  gameMode={gameMode}
                  spellPosition={spellPosition ?? (queue === "ranked" ? lane : "")}
                />
              </section>
            </CardContent>
          </Card>
          <Card size="sm" role="region" aria-label="Champion item build">
            <CardContent>
              <ItemBuildPanel
                key={`${champion.id}:${queue}:${lane}`}
                startingItems={reply.startingItems?.[0]}
                coreItems={reply.coreBuild?.[0]}
                laterSlots={laterSlots}
                enemyBuild={enemyBuild}
              />
            </CardContent>
          </Card>
        </div>
        {showMatchups ? <MatchupsCard key={`${champion.id}:${queue}:${matchupRole}`} reply={reply} defaultRole={matchupRole} /> : null}
      </div>
    </AnimatedContainer>
  );
}
