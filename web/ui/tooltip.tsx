import * as TooltipPrimitive from "@radix-ui/react-tooltip";
import { createContext, useContext, type ComponentProps } from "react";
import { cn } from "./cn";

// Set inside a styled tooltip (its trigger and its content): a picture there drops its native hover
// title, which the web view would show as a second box beside the styled one.
const InsideTooltip = createContext(false);

export const useInsideTooltip = () => useContext(InsideTooltip);

export function TooltipProvider({ delayDuration = 500, ...props }: ComponentProps<typeof TooltipPrimitive.Provider>) {
  return <TooltipPrimitive.Provider data-slot="tooltip-provider" delayDuration={delayDuration} {...props} />;
}

export function Tooltip({ children, ...props }: ComponentProps<typeof TooltipPrimitive.Root>) {
  return (
    <TooltipPrimitive.Root data-slot="tooltip" {...props}>
      <InsideTooltip.Provider value={true}>{children}</InsideTooltip.Provider>
    </TooltipPrimitive.Root>
  );
}

export function TooltipTrigger(props: ComponentProps<typeof TooltipPrimitive.Trigger>) {
  return <TooltipPrimitive.Trigger data-slot="tooltip-trigger" {...props} />;
}

export function TooltipContent({
  className,
  sideOffset = 0,
  children,
  ...props
}: ComponentProps<typeof TooltipPrimitive.Content>) {
  return (
    <TooltipPrimitive.Portal>
      <TooltipPrimitive.Content
        data-slot="tooltip-content"
        sideOffset={sideOffset}
        className={cn(
          "pop-panel z-50 w-fit max-w-80 origin-(--radix-tooltip-content-transform-origin) rounded-xl border border-glass-border bg-glass-heavy px-3 py-1.5 text-xs text-foreground shadow-tooltip backdrop-blur-glass-heavy backdrop-saturate-150",
          className,
        )}
        {...props}
      >
        {children}
        <TooltipPrimitive.Arrow asChild>
          <span className="block size-2.5 translate-y-[calc(-50%-1px)] rotate-45 rounded-[2px] border-r border-b border-glass-border bg-glass-heavy" />
        </TooltipPrimitive.Arrow>
      </TooltipPrimitive.Content>
    </TooltipPrimitive.Portal>
  );
}
