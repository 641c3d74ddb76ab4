// The two controls of the build selection: remembering it, and the custom-setup badge with its
// way back to the recommended build.
import { Bookmark, BookmarkCheck, RotateCcw, SlidersHorizontal } from "lucide-react";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../ui/tooltip";

export interface SaveToggleProps {
  remembered: boolean;
  onToggle: () => void;
  disabled?: boolean;
}

export function SaveToggle({ remembered, onToggle, disabled = false }: SaveToggleProps) {
  const label = remembered ? "Saved" : "Save";
  const Icon = remembered ? BookmarkCheck : Bookmark;
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          variant="ghost"
          size="xs"
          aria-pressed={remembered}
          aria-label={label}
          disabled={disabled}
          onClick={onToggle}
          data-slot="save-toggle"
        >
          <Icon className={cn(remembered && "text-primary")} aria-hidden="true" />
          {/* Both labels share one cell, so the button keeps its width while they cross-fade. */}
          <span className="grid" aria-hidden="true">
            <span className={cn("col-start-1 row-start-1 transition-opacity duration-200", remembered && "opacity-0")}>Save</span>
            <span className={cn("col-start-1 row-start-1 transition-opacity duration-200", !remembered && "opacity-0")}>Saved</span>
          </span>
        </Button>
      </TooltipTrigger>
      <TooltipContent>
        {remembered ? "Stop saving these runes and spell preferences" : "Save these runes and spell preferences for next time"}
      </TooltipContent>
    </Tooltip>
  );
}

export interface CustomSetupBadgeProps {
  remembered: boolean;
  onReset: () => void;
  disabled?: boolean;
}

export function CustomSetupBadge({ remembered, onReset, disabled = false }: CustomSetupBadgeProps) {
  return (
    <div className="flex items-center gap-2" data-slot="custom-setup">
      <span
        title={
          remembered
            ? "Custom runes and spells saved for this champion and role/build mode."
            : "Custom runes or spells for this view. Save to remember them."
        }
        className="inline-flex h-6 items-center gap-1.5 rounded-full border border-glass-border bg-glass px-2.5 text-xs text-secondary-foreground"
      >
        <SlidersHorizontal className="size-3" aria-hidden="true" />
        {`Custom setup · ${remembered ? "Saved" : "Unsaved"}`}
      </span>
      <Button variant="link" size="xs" className="px-0 text-muted-foreground" disabled={disabled} onClick={onReset}>
        <RotateCcw aria-hidden="true" />
        Reset to default
      </Button>
    </div>
  );
}
