import { cn } from "../ui/cn";
import type { LaneFilterId } from "../bridge/types";
import { LANE_FILTERS } from "./options";

export interface LaneFilterProps {
  value: LaneFilterId;
  onChange: (lane: LaneFilterId) => void;
  className?: string;
}

// A pill of six icon buttons; a click reports its lane, also when it is already the value.
export function LaneFilter({ value, onChange, className }: LaneFilterProps) {
  return (
    <div
      role="group"
      aria-label="Lane"
      data-slot="lane-filter"
      className={cn("inline-flex items-center gap-0.5 rounded-2xl border border-glass-border bg-glass p-0.5", className)}
    >
      {LANE_FILTERS.map(({ id, label, icon: Icon }) => (
        <button
          key={id}
          type="button"
          title={label}
          aria-pressed={id === value}
          onClick={() => onChange(id)}
          className="inline-flex size-8 items-center justify-center rounded-xl text-muted-foreground outline-none transition-colors hover:bg-glass hover:text-foreground focus-visible:ring-[3px] focus-visible:ring-ring/30 aria-pressed:bg-glass-heavy aria-pressed:text-foreground"
        >
          {Icon ? <Icon /> : null}
          <span className="sr-only">{label}</span>
        </button>
      ))}
    </div>
  );
}
