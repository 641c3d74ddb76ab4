// One summoner-spell slot: its picture opens a grid of the spells of the mode. Choosing goes
// through the spell rules, so a chosen spell the other slot holds swaps the two and Smite stays
// in the jungle.
import * as Popover from "@radix-ui/react-popover";
import { Check, ChevronDown } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import type { SummonerSpellInfo } from "../../bridge/types";
import type { SpellPair } from "../../persistence/rune-overrides";
import { cn } from "../../ui/cn";
import { SummonerSpellImage } from "../../ui/game-images";
import { chooseSpellForSlot, type SpellSlot } from "./spell-rules";

// Arrow keys move through the grid's three columns, wrapping around; Home and End go to the ends.
const GRID_COLUMNS = 3;
const KEY_STEPS: Readonly<Record<string, number>> = {
  ArrowRight: 1,
  ArrowLeft: -1,
  ArrowDown: GRID_COLUMNS,
  ArrowUp: -GRID_COLUMNS,
};

export function nextGridIndex(key: string, index: number, count: number): number | undefined {
  if (count === 0 || index < 0) return undefined;
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  const step = KEY_STEPS[key];
  if (step === undefined) return undefined;
  return (((index + step) % count) + count) % count;
}

export interface SpellPickerProps {
  pair: SpellPair;
  slot: SpellSlot;
  spellName: string;
  options: readonly SummonerSpellInfo[];
  loading: boolean;
  onChange: (pair: SpellPair) => void;
  position: string;
}

export function SpellPicker({ pair, slot, spellName, options, loading, onChange, position }: SpellPickerProps) {
  const [open, setOpen] = useState(false);
  const grid = useRef<HTMLDivElement>(null);
  const number = slot === "spell1Id" ? 1 : 2;
  const current = pair[slot];
  const other = pair[slot === "spell1Id" ? "spell2Id" : "spell1Id"];

  const buttons = () => [...(grid.current?.querySelectorAll<HTMLButtonElement>("button") ?? [])];
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const list = buttons();
    const index = list.indexOf(document.activeElement as HTMLButtonElement);
    const next = nextGridIndex(event.key, index, list.length);
    if (next === undefined) return;
    event.preventDefault();
    list[next]?.focus();
  };

  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger
        aria-label={`Choose summoner spell ${number}: ${spellName}`}
        data-slot="spell-picker-trigger"
        className="relative inline-flex rounded-lg outline-none focus-visible:ring-[3px] focus-visible:ring-ring/40"
      >
        <SummonerSpellImage spellId={current} name="" className="size-10 rounded-lg" />
        <span className="absolute -right-1 -bottom-1 inline-flex size-4 items-center justify-center rounded-full border border-glass-border bg-panel">
          <ChevronDown className="size-3" aria-hidden="true" />
        </span>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          aria-label={`Choose summoner spell ${number}`}
          side="bottom"
          align="start"
          sideOffset={8}
          collisionPadding={12}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            grid.current?.querySelector<HTMLButtonElement>("button[aria-pressed=true]")?.focus();
          }}
          data-slot="spell-picker"
          className="pop-panel z-50 flex w-60 flex-col gap-2 rounded-2xl border border-glass-border bg-panel p-3 text-sm shadow-panel backdrop-blur-glass-heavy"
        >
          <div className="font-medium">{`Choose spell ${number}`}</div>
          {position === "jungle" ? (
            <p className="text-xs text-muted-foreground">Smite stays selected for jungle. Replacing it moves it to the other slot.</p>
          ) : null}
          {options.length === 0 ? (
            <p role="status" className="text-xs text-muted-foreground">
              {loading ? "Loading spells…" : "No spells available for this mode."}
            </p>
          ) : (
            <div ref={grid} onKeyDown={onKeyDown} className="grid grid-cols-3 gap-1.5">
              {options.map((option) => {
                const spellId = Number(option.key);
                const chosen = spellId === current;
                return (
                  <button
                    key={option.key}
                    type="button"
                    aria-label={option.name}
                    aria-pressed={chosen}
                    title={spellId === other ? `${option.name} — swap slots` : option.name}
                    onClick={() => {
                      onChange(chooseSpellForSlot(pair, slot, spellId, position));
                      setOpen(false);
                    }}
                    className={cn(
                      "relative flex flex-col items-center gap-1 rounded-xl border border-transparent p-1.5 text-[0.7rem] outline-none hover:bg-glass focus-visible:ring-[3px] focus-visible:ring-ring/40",
                      chosen && "border-primary bg-primary/15",
                    )}
                  >
                    <SummonerSpellImage spellId={spellId} name="" className="size-9 rounded-md" />
                    <span className="w-full truncate text-center">{option.name}</span>
                    {chosen ? (
                      <span className="absolute top-0.5 right-0.5 inline-flex size-3.5 items-center justify-center rounded-full bg-primary text-primary-foreground">
                        <Check className="size-2.5" aria-hidden="true" />
                      </span>
                    ) : null}
                  </button>
                );
              })}
            </div>
          )}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
