// The lane filter of the champ-select view: the client's assigned position, which the player may
// override until the queue, game mode, cell or assigned position changes.
import { positionOf } from "../../bridge/snapshot";
import type { ChampSelectSnapshot, LaneFilterId } from "../../bridge/types";
import { useResettable } from "../../ui/use-resettable";

type Scoped = Pick<ChampSelectSnapshot, "queueId" | "gameMode" | "localCellId" | "assignedPosition">;

export function useChampSelectPosition(snapshot: Scoped): [LaneFilterId, (position: LaneFilterId) => void] {
  const assigned = positionOf(snapshot.assignedPosition);
  return useResettable(assigned, [snapshot.queueId, snapshot.gameMode, snapshot.localCellId, assigned].join(":"));
}
