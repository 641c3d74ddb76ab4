import { queryOptions } from "@tanstack/react-query";
import { invoke } from "../commands";
import { withScraperSlot } from "../limiter";
import { ON_DEMAND_ONLY, STATS_STALE_MS } from "../query-client";
import type { ChampionEntry, SynergyReply } from "../types";

export const NO_SYNERGY = "No matching teammate data for this patch and role yet.";

export interface SynergyParams {
  champion: ChampionEntry;
  lane: string;
  tier: string;
  region: string;
  patch: string;
}

export function isMatchingSynergy(reply: unknown, params: SynergyParams): reply is SynergyReply {
  if (typeof reply !== "object" || reply === null) return false;
  const r = reply as Partial<SynergyReply>;
  return (
    r.queue === "ranked" &&
    r.champion?.id === params.champion.id &&
    r.lane === params.lane &&
    r.tier === params.tier &&
    r.region === params.region &&
    r.patch === params.patch &&
    typeof r.synergyStatsByRole === "object" &&
    r.synergyStatsByRole !== null &&
    !Array.isArray(r.synergyStatsByRole)
  );
}

// Shares the two request slots with the opponent-build queries; never retried.
export const synergyQuery = (params: SynergyParams) =>
  queryOptions({
    queryKey: ["champion-synergy", params.champion.id, params.lane, params.tier, params.region, params.patch] as const,
    queryFn: async ({ signal }): Promise<SynergyReply> => {
      const reply = await withScraperSlot(signal, () =>
        invoke("lolalytics_get_champion_synergy", {
          request: {
            slug: params.champion.slug,
            lane: params.lane,
            tier: params.tier,
            region: params.region,
            patch: params.patch,
          },
        }),
      );
      if (!isMatchingSynergy(reply, params)) throw NO_SYNERGY;
      return reply;
    },
    staleTime: STATS_STALE_MS,
    ...ON_DEMAND_ONLY,
  });
