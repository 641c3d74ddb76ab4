// A titled section whose content folds away. Closed content is hidden from assistive technology
// and cannot take the focus.
import { ChevronDown } from "lucide-react";
import { useId, type ReactNode } from "react";
import { cn } from "../../ui/cn";

export interface CollapsibleSectionProps {
  title: ReactNode;
  label: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  children: ReactNode;
  accessory?: ReactNode;
  className?: string;
}

export function CollapsibleSection({ title, label, open, onOpenChange, children, accessory, className }: CollapsibleSectionProps) {
  const contentId = useId();
  return (
    <section data-slot="collapsible-section" data-state={open ? "open" : "closed"} className={cn("flex flex-col", className)}>
      <div className="flex items-center gap-2">
        <button
          type="button"
          aria-label={label}
          aria-expanded={open}
          aria-controls={contentId}
          onClick={() => onOpenChange(!open)}
          className="flex flex-1 items-center justify-between gap-2 rounded-xl py-1 text-left text-sm font-medium outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
        >
          <span>{title}</span>
          <ChevronDown
            aria-hidden="true"
            className={cn("size-4 transition-transform duration-[220ms] motion-reduce:transition-none", open && "rotate-180")}
          />
        </button>
        {accessory}
      </div>
      <div
        id={contentId}
        role="region"
        aria-label={label}
        aria-hidden={!open}
        inert={!open}
        className={cn(
          "grid transition-[grid-template-rows,opacity,visibility] duration-[220ms] motion-reduce:transition-none",
          open ? "visible grid-rows-[1fr] opacity-100" : "invisible grid-rows-[0fr] opacity-0",
        )}
      >
        <div className="min-h-0 overflow-hidden">{children}</div>
      </div>
    </section>
  );
}
