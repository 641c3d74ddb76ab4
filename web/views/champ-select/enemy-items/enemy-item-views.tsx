// The pieces of the items against the enemy team: a ranked option of the whole team, one enemy's
// own item slots, and the compact recommendation handed to the build panel.
import { ChevronRight } from "lucide-react";
import { Fragment } from "react";
import type { ItemOption, OpponentBuildReply, StatsItem } from "../../../bridge/types";
import { roleLabel } from "../../../filters/roles";
import { cn } from "../../../ui/cn";
import { ChampionImage, ItemImage } from "../../../ui/game-images";
import { formatCount, formatFixed } from "../../../ui/number-format";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../../ui/tooltip";
import { ItemRow } from "../../champion";
import { OPTIONS_KEPT, SMALL_SAMPLE_GAMES, type EnemyItemChoice, type EnemyItemSlot } from "./aggregate-enemy-items";

const count = formatCount;
const oneDecimal = (n: unknown) => (typeof n === "number" && Number.isFinite(n) ? formatFixed(n, 1) : "—");

export function sampleLine(sample: EnemyItemChoice["samples"][number]): string {
  return (
    `${sample.opponent.name} ${roleLabel(sample.lane).toLowerCase()}: ` +
    `${count(sample.games)} item games / ${count(sample.cohortGames)} matchup games`
  );
}

export function optionTooltip(option: ItemOption): string {
  const [low, high] = Array.isArray(option.winRateInterval) ? option.winRateInterval : [];
  return (
    `${option.item.name}: ${oneDecimal(option.winRate)}% observed win rate in ${count(option.games)} games. ` +
    `Approximate 95% sampling interval ${oneDecimal(low)}–${oneDecimal(high)}%. ` +
    "This does not measure the item's causal effect."
  );
}

export interface EnemyItemOptionProps {
  option: EnemyItemChoice;
  enemies: number;
  primary: boolean;
}

export function EnemyItemOption({ option, enemies, primary }: EnemyItemOptionProps) {
  const small = option.samples.every((sample) => sample.games < SMALL_SAMPLE_GAMES);
  return (
    <div
      data-slot="enemy-item-option"
      data-primary={primary}
      className={cn(
        "flex items-center gap-2 rounded-2xl border border-glass-border bg-glass p-2",
        primary && "border-primary/60 bg-glass-heavy",
      )}
    >
      <ItemImage itemId={option.item.id} name={option.item.name} tooltip className="size-9" />
      <Tooltip>
        <TooltipTrigger asChild>
          <div tabIndex={0} className="flex min-w-0 flex-col gap-1 text-xs outline-none">
            <span data-slot="seen-vs" className="text-muted-foreground">
              Seen vs
              <br />
              <span className="font-semibold text-foreground">
                {option.samples.length}/{enemies}
              </span>{" "}
              enemies
            </span>
            <span role="group" aria-label={`${option.item.name} observed against`} className="flex gap-0.5">
              {option.samples.map((sample) => (
                <ChampionImage
                  key={`${sample.opponent.id}:${sample.lane}`}
                  championId={sample.opponent.id}
                  name={sample.opponent.name}
                  className="size-4"
                />
              ))}
            </span>
            {small ? <span className="text-amber-400">Small samples</span> : null}
          </div>
        </TooltipTrigger>
        <TooltipContent>
          {option.samples.map((sample) => (
            <div key={`${sample.opponent.id}:${sample.lane}`}>{sampleLine(sample)}</div>
          ))}
        </TooltipContent>
      </Tooltip>
    </div>
  );
}

export function OpponentItemSlots({ reply }: { reply: OpponentBuildReply }) {
  const slots = reply.slots.filter((slot) => Array.isArray(slot?.options) && slot.options.length > 0);
  return (
    <div className="@container">
      <div className="grid grid-cols-3 gap-3 @min-[680px]:grid-cols-6">
        {slots.map((slot, index) => (
          <section key={`${slot.slot}:${index}`} aria-label={`Item ${slot.slot}`} className="flex flex-col gap-2">
            <h4 className="text-xs font-medium text-muted-foreground">Item {slot.slot}</h4>
            {slot.options.slice(0, OPTIONS_KEPT).map((option, at) => (
              <div
                key={`${option.item?.id}:${at}`}
                data-slot="opponent-item-option"
                className="flex items-center gap-2 rounded-2xl border border-glass-border bg-glass p-2"
              >
                <ItemImage itemId={option.item.id} name={option.item.name} tooltip className="size-9" />
                <Tooltip>
                  <TooltipTrigger asChild>
                    <div tabIndex={0} className="flex flex-col text-xs outline-none">
                      <span>
                        <span className="font-semibold">{oneDecimal(option.winRate)}% WR</span>
                        <br />
                        <span className="text-muted-foreground">{count(option.games)} games</span>
                      </span>
                      {option.games < SMALL_SAMPLE_GAMES ? <span className="text-amber-400">Small sample</span> : null}
                    </div>
                  </TooltipTrigger>
                  <TooltipContent>{optionTooltip(option)}</TooltipContent>
                </Tooltip>
              </div>
            ))}
          </section>
        ))}
      </div>
    </div>
  );
}

const LATER_LABELS: Readonly<Record<number, string>> = { 4: "4th", 5: "5th", 6: "6th" };
// The rows read like those of the common build: "4th Item".
const laterTitle = (slot: number) => (LATER_LABELS[slot] ? `${LATER_LABELS[slot]} Item` : `Item ${slot}`);

// The first choice of slots 1 to 3 as the core build, the later slots as alternatives.
export function RecommendedEnemyItems({ slots }: { slots: readonly EnemyItemSlot[] }) {
  const core = [1, 2, 3].flatMap((number): StatsItem[] => {
    const first = slots.find((slot) => slot.slot === number)?.options[0];
    return first ? [first.item] : [];
  });
  const later = slots.filter((slot) => slot.slot >= 4 && slot.options.length > 0);
  return (
    <div role="group" aria-label="Recommended items vs enemy team" className="flex flex-col gap-4">
      {core.length > 0 ? (
        <ItemRow title="Core Build">
          {core.map((item, index) => (
            <Fragment key={`${item.id}:${index}`}>
              {index > 0 ? <ChevronRight aria-hidden="true" className="size-4 text-muted-foreground" /> : null}
              <ItemImage itemId={item.id} name={item.name} tooltip className="size-10" />
            </Fragment>
          ))}
        </ItemRow>
      ) : null}
      {later.map((slot) => (
        <ItemRow key={slot.slot} title={laterTitle(slot.slot)}>
          {slot.options.map(({ item }, index) => (
            <Fragment key={item.id}>
              {index > 0 ? <span className="text-[0.65rem] font-medium text-muted-foreground">OR</span> : null}
              <ItemImage itemId={item.id} name={item.name} tooltip className="size-9" />
            </Fragment>
          ))}
        </ItemRow>
      ))}
    </div>
  );
}
