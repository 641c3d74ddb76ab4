// The lane filter of the champ-select view: the client's assigned position, which the player may
// override until the queue, game mode, cell or assigned position changes.
import { useCallback, useState } from "react";
import { positionOf } from "../../bridge/snapshot";
import type { ChampSelectSnapshot, LaneFilterId } from "../../bridge/types";

type Scoped = Pick<ChampSelectSnapshot, "queueId" | "gameMode" | "localCellId" | "assignedPosition">;

export function useChampSelectPosition(snapshot: Scoped): [LaneFilterId, (position: LaneFilterId) => void] {
  const assigned = positionOf(snapshot.assignedPosition);
  return useResettable(assigned, [snapshot.queueId, snapshot.gameMode, snapshot.localCellId, assigned].join(":"));
}

// A value that starts from a default and returns to it whenever the basis changes.
export function useResettable<T>(initial: T, basis: string): [T, (value: T) => void] {
  const [state, setState] = useState({ basis, value: initial });
  let current = state;
  if (current.basis !== basis) {
    current = { basis, value: initial };
    setState(current);
  }
  // The same setter while the basis holds, so that memoised filters skip the view's re-renders.
  const set = useCallback((value: T) => setState({ basis, value }), [basis]);
  return [current.value, set];
}
