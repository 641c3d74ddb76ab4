// The tier list's own table pieces: the sorting header, the signed win-rate change and the
// champion cell.
import { ChampionImage } from "../../ui/game-images";
import { cn } from "../../ui/cn";
import { signedDelta, type SortDirection, type SortKey } from "./rows";

export interface SortHeaderProps {
  label: string;
  sortKey: SortKey;
  active: boolean;
  direction: SortDirection;
  onToggle: (key: SortKey) => void;
  align?: "center" | "left";
}

export function SortHeader({ label, sortKey, active, direction, onToggle, align = "center" }: SortHeaderProps) {
  const arrow = active ? (direction === "asc" ? "▲" : "▼") : null;
  return (
    <button
      type="button"
      data-slot="sort-header"
      onClick={() => onToggle(sortKey)}
      className={cn(
        "inline-flex w-full items-center gap-1 rounded-md outline-none hover:text-foreground focus-visible:ring-[3px] focus-visible:ring-ring/30",
        align === "center" ? "justify-center" : "justify-start",
        active ? "text-foreground" : "text-muted-foreground",
      )}
    >
      {label}
      {arrow ? (
        <span aria-hidden="true" className="text-[0.6rem]">
          {arrow}
        </span>
      ) : null}
    </button>
  );
}

const DELTA_TONES = { up: "text-emerald-400", down: "text-rose-400", flat: "text-muted-foreground" } as const;

export function SignedDelta({ value, decimals = 2 }: { value: number; decimals?: number }) {
  const { text, tone } = signedDelta(value, decimals);
  return <span className={DELTA_TONES[tone]}>{text}</span>;
}

export function ChampionCell({ championId, name }: { championId: number; name: string }) {
  return (
    <span className="inline-flex items-center gap-2">
      <ChampionImage championId={championId} name={name} className="size-8" />
      <span className="font-medium">{name}</span>
    </span>
  );
}
