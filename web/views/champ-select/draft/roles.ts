// The roles of picks whose role the client does not reveal, from how often each champion plays
// each lane.
import type { EnemyPick, StatsRole, TierListRow } from "../../../bridge/types";
import { POSITION_TO_LANE, laneToRole } from "../../../filters/roles";
import type { DraftPick } from "./types";

export const ROLES: readonly StatsRole[] = ["top", "jungle", "middle", "bottom", "support"];

export const LANE_RATE_FLOOR = 0.01;
const TEAM_SIZE = 5;

// "utility" and "support" are both support; anything else, the empty text included, is no role.
export function knownRole(assignedPosition: string): StatsRole | undefined {
  const position = assignedPosition.toLowerCase();
  return Object.hasOwn(POSITION_TO_LANE, position) ? laneToRole(POSITION_TO_LANE[position]!) : undefined;
}

const rowKey = (championId: number, lane: string) => `${championId}:${lane}`;

// Tier-list rows by champion and lane; a later row replaces an earlier one.
export function rowsByChampionAndLane(rows: readonly TierListRow[]): Map<string, TierListRow> {
  return new Map(rows.map((row) => [rowKey(row.cid, row.lane), row]));
}

export function rowOf(
  table: ReadonlyMap<string, TierListRow>,
  championId: number,
  lane: string | undefined,
): TierListRow | undefined {
  return lane === undefined ? undefined : table.get(rowKey(championId, lane));
}

// The first five picks with their roles: the known ones kept, the others given the free roles
// that maximise the product of their lane rates (each floored at 0.01). Ties go to the first
// assignment in depth-first order over ROLES; a pick without any tier-list row stays unknown.
export function inferRoles(
  picks: readonly EnemyPick[],
  rows: readonly TierListRow[],
  reserved?: StatsRole,
): DraftPick[] {
  const drafted: DraftPick[] = picks.slice(0, TEAM_SIZE).map((pick) => ({
    cellId: pick.cellId,
    championId: pick.championId,
    assignedPosition: pick.assignedPosition,
    lane: knownRole(pick.assignedPosition),
  }));
  const taken = new Set<StatsRole>(drafted.flatMap((pick) => (pick.lane ? [pick.lane] : [])));
  if (reserved) taken.add(reserved);
  const free = ROLES.filter((role) => !taken.has(role));

  const table = rowsByChampionAndLane(rows);
  const ranked = new Set(rows.map((row) => row.cid));
  const toInfer = drafted.filter((pick) => pick.lane === undefined && ranked.has(pick.championId));
  const logRate = (championId: number, role: StatsRole) => {
    const rate = rowOf(table, championId, role)?.laneRate;
    const r = typeof rate === "number" && Number.isFinite(rate) ? rate : 0;
    return Math.log(Math.max(LANE_RATE_FLOOR, r));
  };

  let best: StatsRole[] = [];
  let bestValue = -Infinity;
  const chosen: StatsRole[] = [];
  const visit = (index: number, remaining: readonly StatsRole[], value: number) => {
    const pick = toInfer[index];
    if (!pick || remaining.length === 0) {
      if (value > bestValue) {
        bestValue = value;
        best = [...chosen];
      }
      return;
    }
    for (const role of remaining) {
      chosen.push(role);
      visit(
        index + 1,
        remaining.filter((other) => other !== role),
        value + logRate(pick.championId, role),
      );
      chosen.pop();
    }
  };
  visit(0, free, 0);

  best.forEach((role, index) => {
    toInfer[index]!.lane = role;
  });
  return drafted;
}
