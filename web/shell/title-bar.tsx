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

// Three columns: the search sits in the middle one, centred in the window while the side columns
// have room for what they hold; when the left one needs more, the search moves right instead of
// anything being drawn over anything else.
export function TitleBar({ mac = IS_MAC }: { mac?: boolean }) {
  return (
    <header
      {...DRAG_REGION}
      data-slot="title-bar"
      data-layout={mac ? "mac" : "other"}
      onMouseDown={dragFromBareSurface}
      className="relative z-50 grid h-[2.125rem] shrink-0 grid-cols-[1fr_auto_1fr] items-center border-b border-glass-border bg-glass backdrop-blur-glass-heavy select-none"
    >
      <div {...DRAG_REGION} className={cn("flex h-full min-w-max items-center gap-2.5 pr-2", mac ? "pl-20" : "pl-3")}>
        {mac ? null : (
          <>
            <CrestLogo size={18} />
            <Wordmark size="sm" />
            <LiveStatusBadge />
          </>
        )}
        <div className="ml-auto">
          <HistoryButtons />
        </div>
      </div>
      <PlayerSearch />
      <div {...DRAG_REGION} className={cn("flex h-full min-w-max items-center justify-end", mac && "pr-3 pl-2")}>
        {mac ? <LiveStatusBadge /> : <WindowButtons />}
      </div>
    </header>
  );
}
