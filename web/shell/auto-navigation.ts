// During a live phase the page shows the champion-select view; when the phase is over it returns
// where the user was, if they are still on that view.
import { useEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router";
import { champSelectStore, useChampSelect, type LiveStore } from "../bridge/live-stores";
import type { ChampSelectSnapshot } from "../bridge/types";
import { isLivePhase } from "../bridge/snapshot";

export const CHAMP_SELECT_PATH = "/champ-select";

export function useAutoNavigation(store: LiveStore<ChampSelectSnapshot> = champSelectStore): void {
  const live = isLivePhase(useChampSelect(store));
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const remembered = useRef<string | null>(null);

  useEffect(() => {
    const onChampSelect = pathname.toLowerCase() === CHAMP_SELECT_PATH;
    if (live) {
      // A user who leaves the view during the phase stays where they went.
      if (!onChampSelect && remembered.current === null) {
        remembered.current = pathname;
        void navigate(CHAMP_SELECT_PATH);
      }
      return;
    }
    if (onChampSelect) void navigate(remembered.current ?? "/", { replace: true });
    remembered.current = null;
  }, [live, pathname, navigate]);
}
