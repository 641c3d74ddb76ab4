// How the League client's positions, the lane filter and the statistics roles map onto each
// other: the client says "utility" where the statistics service says "support".
import type { LaneFilterId, StatsRole } from "../bridge/types";
import { LANE_ICONS, type FilterIcon } from "./icons";
import { ROLE_OPTIONS } from "./options";

export const LANE_TO_ROLE: Readonly<Record<Exclude<LaneFilterId, "all">, StatsRole>> = {
  top: "top",
  jungle: "jungle",
  middle: "middle",
  bottom: "bottom",
  utility: "support",
};

// The statistics role of a lane filter id; none for "all" or an id outside the lane filters.
export function laneToRole(lane: string): StatsRole | undefined {
  if (lane === "all" || !Object.hasOwn(LANE_TO_ROLE, lane)) return undefined;
  return LANE_TO_ROLE[lane as keyof typeof LANE_TO_ROLE];
}

// A League client position or a statistics role as a lane filter id.
export const POSITION_TO_LANE: Readonly<Record<string, Exclude<LaneFilterId, "all">>> = {
  top: "top",
  jungle: "jungle",
  middle: "middle",
  bottom: "bottom",
  support: "utility",
  utility: "utility",
};

export const ROLE_ICONS: Readonly<Record<StatsRole, FilterIcon>> = {
  top: LANE_ICONS.top,
  jungle: LANE_ICONS.jungle,
  middle: LANE_ICONS.middle,
  bottom: LANE_ICONS.bottom,
  support: LANE_ICONS.utility,
};

export function roleLabel(role: string): string {
  return ROLE_OPTIONS.find((option) => option.id === role)?.label ?? role;
}
