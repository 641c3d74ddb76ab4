// The body of the rich tooltips of runes, shards, spells and abilities. Its description reads
// like an item tooltip's body: the same colours and at most one line break in a row.
import type { ReactNode } from "react";
import { collapseLineBreaks, sanitizeRichText } from "../../ui/sanitize";

export interface TooltipCardProps {
  icon: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  // Game-data markup; only the sanitiser's output is inserted.
  description?: string | null | undefined;
}

export function TooltipCard({ icon, title, subtitle, description }: TooltipCardProps) {
  return (
    <div data-slot="tooltip-card" className="flex w-72 flex-col gap-2">
      <div className="flex min-w-0 items-center gap-2.5">
        <span className="shrink-0">{icon}</span>
        <div className="flex min-w-0 flex-col">
          <span className="truncate font-semibold text-secondary-foreground">{title}</span>
          {subtitle ? <span className="text-[0.7rem] text-muted-foreground">{subtitle}</span> : null}
        </div>
      </div>
      {description ? (
        <div
          data-slot="tooltip-card-description"
          className="item-tooltip-body whitespace-pre-line text-xs leading-relaxed"
          dangerouslySetInnerHTML={{ __html: collapseLineBreaks(sanitizeRichText(description)) }}
        />
      ) : null}
    </div>
  );
}
