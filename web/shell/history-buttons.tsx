// Back, forward and refresh. Refresh drops the whole query cache and builds the current view anew
// at the same route; the history, the images and the live stores stay.
import { useQueryClient } from "@tanstack/react-query";
import { MoveLeft, MoveRight, RotateCw } from "lucide-react";
import { useNavigate } from "react-router";
import { Button } from "../ui/button";
import { useHistoryAvailability } from "./history-availability";
import { bumpReloadGeneration } from "./reload-generation";

export function HistoryButtons() {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { canGoBack, canGoForward } = useHistoryAvailability();
  const refresh = () => {
    queryClient.clear();
    bumpReloadGeneration();
  };
  return (
    <div
      data-slot="history-buttons"
      className="flex h-7 items-center rounded-2xl border border-glass-border bg-glass"
    >
      <Button variant="ghost" size="icon-xs" className="h-full w-7" aria-label="Back" disabled={!canGoBack} onClick={() => void navigate(-1)}>
        <MoveLeft />
      </Button>
      <Button variant="ghost" size="icon-xs" className="h-full w-7" aria-label="Forward" disabled={!canGoForward} onClick={() => void navigate(1)}>
        <MoveRight />
      </Button>
      <Button variant="ghost" size="icon-xs" className="h-full w-7" aria-label="Refresh" onClick={refresh}>
        <RotateCw />
      </Button>
    </div>
  );
}
