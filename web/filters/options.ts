// The statistics filter vocabulary. Ids are the statistics service's bucket ids, sent unchanged.
import type { BuildMode, LaneFilterId, StatsRole } from "../bridge/types";
import { LANE_ICONS, RANK_ICONS, REGION_ICONS, type FilterIcon } from "./icons";

export interface FilterOption<Id extends string = string> {
  id: Id;
  label: string;
  icon?: FilterIcon;
}

export const BUILD_MODES: readonly FilterOption<BuildMode>[] = [
  { id: "ranked", label: "Ranked" },
  { id: "aram", label: "ARAM" },
  { id: "swift", label: "Swiftplay" },
];

export const LANE_FILTERS: readonly FilterOption<LaneFilterId>[] = [
  { id: "all", label: "All", icon: LANE_ICONS.all },
  { id: "top", label: "Top", icon: LANE_ICONS.top },
  { id: "jungle", label: "Jungle", icon: LANE_ICONS.jungle },
  { id: "middle", label: "Middle", icon: LANE_ICONS.middle },
  { id: "bottom", label: "Bottom", icon: LANE_ICONS.bottom },
  { id: "utility", label: "Utility", icon: LANE_ICONS.utility },
];

export type RoleOptionId = "all" | StatsRole;

// The lane filters as statistics roles: utility becomes support; the icons stay.
export const ROLE_OPTIONS: readonly FilterOption<RoleOptionId>[] = LANE_FILTERS.map((lane) => {
  if (lane.id === "all") return { ...lane, id: "all", label: "All roles" };
  if (lane.id === "utility") return { ...lane, id: "support", label: "Support" };
  return { ...lane, id: lane.id };
});

export type RankId =
  | "all"
  | "1trick"
  | "challenger"
  | "grandmaster"
  | "master"
  | "diamond"
  | "emerald_plus"
  | "emerald"
  | "platinum"
  | "gold"
  | "silver"
  | "bronze"
  | "iron"
  | "unranked";

export const RANK_OPTIONS: readonly FilterOption<RankId>[] = [
  { id: "all", label: "All Ranks" },
  { id: "1trick", label: "1-Trick", icon: RANK_ICONS["1trick"] },
  { id: "challenger", label: "Challenger", icon: RANK_ICONS.challenger },
  { id: "grandmaster", label: "Grandmaster", icon: RANK_ICONS.grandmaster },
  { id: "master", label: "Master", icon: RANK_ICONS.master },
  { id: "diamond", label: "Diamond", icon: RANK_ICONS.diamond },
  { id: "emerald_plus", label: "Emerald+", icon: RANK_ICONS.emerald_plus },
  { id: "emerald", label: "Emerald", icon: RANK_ICONS.emerald },
  { id: "platinum", label: "Platinum", icon: RANK_ICONS.platinum },
  { id: "gold", label: "Gold", icon: RANK_ICONS.gold },
  { id: "silver", label: "Silver", icon: RANK_ICONS.silver },
  { id: "bronze", label: "Bronze", icon: RANK_ICONS.bronze },
  { id: "iron", label: "Iron", icon: RANK_ICONS.iron },
  { id: "unranked", label: "Unranked", icon: RANK_ICONS.unranked },
];

export type RegionId =
  | "global"
  | "na"
  | "euw"
  | "eune"
  | "kr"
  | "jp"
  | "br"
  | "lan"
  | "las"
  | "oce"
  | "sg"
  | "tr"
  | "tw"
  | "ru"
  | "vn";

const region = (id: RegionId, label: string): FilterOption<RegionId> => ({ id, label, icon: REGION_ICONS[id] });

export const REGION_OPTIONS: readonly FilterOption<RegionId>[] = [
  region("global", "Global"),
  region("na", "NA"),
  region("euw", "EUW"),
  region("eune", "EUNE"),
  region("kr", "KR"),
  region("jp", "JP"),
  region("br", "BR"),
  region("lan", "LAN"),
  region("las", "LAS"),
  region("oce", "OCE"),
  region("sg", "SG"),
  region("tr", "TR"),
  region("tw", "TW"),
  region("ru", "RU"),
  region("vn", "VN"),
];
