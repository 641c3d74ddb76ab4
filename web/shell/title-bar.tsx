// The window's own title bar: the window has no system one. Pressing on its bare surface and
// dragging moves the window; elsewhere the search, the history buttons and, except on macOS
// (whose window controls the system draws over the bar), the window buttons.
import type { MouseEvent } from "react";
import { startDragging } from "../bridge/plugins/window";
import { CrestLogo, Wordmark } from "../ui/brand";
import { cn } from "../ui/cn";
import { HistoryButtons } from "./history-buttons";
import { LiveStatusBadge } from "./live-status-badge";
import { PlayerSearch } from "./player-search";
import { WindowButtons } from "./window-buttons";

// Decided once per page run from the web view's platform text.
export const IS_MAC = typeof navigator !== "undefined" && navigator.platform.toUpperCase().includes("MAC");

// Marks the surface from which a press moves the window.
export const DRAG_REGION = { "data-window-drag": "" } as const;

// Only a press on a marked element itself, not on a control inside it, starts a move.
function dragFromBareSurface(event: MouseEvent<HTMLElement>) {
  if (event.button !== 0 || !(event.target instanceof Element) || !event.target.hasAttribute("data-window-drag")) return;
  void startDragging();
}

export function TitleBar({ mac = IS_MAC }: { mac?: boolean }) {
  return (
    <header
      {...DRAG_REGION}
      data-slot="title-bar"
      data-layout={mac ? "mac" : "other"}
      onMouseDown={dragFromBareSurface}
      className={cn(
        "relative z-50 flex h-[2.125rem] shrink-0 items-center border-b border-glass-border bg-glass backdrop-blur-glass-heavy select-none",
        mac ? "justify-end pr-3 pl-20" : "justify-between",
      )}
    >
      {mac ? null : (
        <div className="flex items-center gap-2.5 pl-3">
          <CrestLogo size={18} />
          <Wordmark size="sm" />
          <LiveStatusBadge />
        </div>
      )}
      <div {...DRAG_REGION} className="pointer-events-none absolute inset-0 flex items-center justify-center">
        <div className="pointer-events-auto relative">
          <div className="absolute top-1/2 right-full mr-2 -translate-y-1/2">
            <HistoryButtons />
          </div>
          <PlayerSearch />
        </div>
      </div>
      {mac ? <LiveStatusBadge /> : <WindowButtons />}
    </header>
  );
}
