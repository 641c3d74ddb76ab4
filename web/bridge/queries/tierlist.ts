import { queryOptions } from "@tanstack/react-query";
import { invoke } from "../commands";
import { STATS_STALE_MS } from "../query-client";
import type { StatsRole } from "../types";

// `lane` is the statistics role; all lanes is no role, left out of the call.
export const tierlistQuery = (tier: string, region: string, lane: StatsRole | undefined) =>
  queryOptions({
    queryKey: ["lolalytics-tierlist", tier, region, lane] as const,
    queryFn: () => invoke("lolalytics_get_tierlist", { tier, region, lane }),
    staleTime: STATS_STALE_MS,
    retry: 1,
  });
