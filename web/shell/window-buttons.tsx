// Minimise, maximise and close of the page's own window, for systems whose window controls the
// page draws itself. The calls are not awaited: a failure reaches the global capture.
import { Minus, Square, X } from "lucide-react";
import type { ComponentProps } from "react";
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from "../bridge/plugins/window";
import { cn } from "../ui/cn";

function WindowButton({ className, ...props }: ComponentProps<"button">) {
  return (
    <button
      type="button"
      data-slot="window-button"
      className={cn(
        "inline-flex h-full w-10 items-center justify-center text-muted-foreground outline-none transition-colors hover:bg-glass-heavy hover:text-foreground focus-visible:bg-glass-heavy [&_svg]:size-4",
        className,
      )}
      {...props}
    />
  );
}

export function WindowButtons() {
  return (
    <div data-slot="window-buttons" className="flex h-full items-stretch">
      <WindowButton aria-label="Minimize" onClick={() => void minimizeWindow()}>
        <Minus />
      </WindowButton>
      <WindowButton aria-label="Maximize" onClick={() => void toggleMaximizeWindow()}>
        <Square className="size-3.5!" />
      </WindowButton>
      <WindowButton
        aria-label="Close"
        className="hover:bg-destructive hover:text-white focus-visible:bg-destructive focus-visible:text-white"
        onClick={() => void closeWindow()}
      >
        <X />
      </WindowButton>
    </div>
  );
}
