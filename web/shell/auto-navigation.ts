// During a live phase the page shows the champion-select view; when the phase is over it returns
// where the user was, if they are still on that view.
import { useEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router";
import { champSelectStore, useChampSelectValue, type LiveStore } from "../bridge/live-stores";
import type { ChampSelectSnapshot } from "../bridge/types";
import { isLivePhase } from "../bridge/snapshot";

export const CHAMP_SELECT_PATH = "/champ-select";

export function useAutoNavigation(store: LiveStore<ChampSelectSnapshot> = champSelectStore): void {
  const live = useChampSelectValue(isLivePhase, store);
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const remembered = useRef<string | null>(null);
  // Whether the view has shown since the path was remembered.
  const shown = useRef(false);

  useEffect(() => {
    const onChampSelect = pathname.toLowerCase() === CHAMP_SELECT_PATH;
    if (live) {
      if (onChampSelect) {
        shown.current = true;
        return;
      }
      // A user who leaves the view during the phase stays where they went. A redirect that
      // replaced the way to the view before it showed (the home view's, to the saved account's
      // profile) is no such choice: the view is asked for again, to return to where that led.
      const diverted = !shown.current && remembered.current !== null && remembered.current !== pathname;
      if (remembered.current === null || diverted) {
        remembered.current = pathname;
        shown.current = false;
        void navigate(CHAMP_SELECT_PATH);
      }
      return;
    }
    if (onChampSelect) void navigate(remembered.current ?? "/", { replace: true });
    remembered.current = null;
    shown.current = false;
  }, [live, pathname, navigate]);
}
