import type { ReactNode } from "react";
import { cn } from "./cn";
import { sanitizeRichText } from "./sanitize";
import { Tooltip, TooltipContent, TooltipTrigger } from "./tooltip";

export interface RichTooltipProps {
  title: ReactNode;
  // Game-data markup; only the sanitiser's output is inserted as HTML.
  description?: string | null;
  className?: string;
  children: ReactNode;
}

export function RichTooltip({ title, description, className, children }: RichTooltipProps) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <span className={cn("inline-flex", className)}>{children}</span>
      </TooltipTrigger>
      <TooltipContent className="flex max-w-80 flex-col gap-2 bg-accent px-3 py-2 text-xs">
        <div className="font-semibold text-secondary-foreground">{title}</div>
        {description ? (
          <div
            data-slot="rich-tooltip-description"
            className="whitespace-pre-line"
            dangerouslySetInnerHTML={{ __html: sanitizeRichText(description) }}
          />
        ) : null}
      </TooltipContent>
    </Tooltip>
  );
}
