import { queryOptions } from "@tanstack/react-query";
import { invoke } from "../commands";
import { withScraperSlot } from "../limiter";
import { ON_DEMAND_ONLY, STATS_STALE_MS } from "../query-client";
import type { ChampionEntry, OpponentBuildReply } from "../types";

export const NO_OPPONENT_BUILD = "No matching item data for this patch and these roles yet.";

export interface OpponentBuildParams {
  champion: ChampionEntry;
  opponent: ChampionEntry;
  lane: string;
  opponentLane: string;
  tier: string;
  region: string;
  patch: string;
}

// A reply counts only when it answers exactly this request with single-opponent figures.
export function isMatchingOpponentBuild(reply: unknown, params: OpponentBuildParams): reply is OpponentBuildReply {
  if (typeof reply !== "object" || reply === null) return false;
  const r = reply as Partial<OpponentBuildReply>;
  return (
    r.queue === "ranked" &&
    r.champion?.id === params.champion.id &&
    r.opponent?.id === params.opponent.id &&
    r.lane === params.lane &&
    r.opponentLane === params.opponentLane &&
    r.tier === params.tier &&
    r.region === params.region &&
    r.patch === params.patch &&
    r.evidence?.scope === "single-opponent" &&
    r.evidence?.selection === "most-common" &&
    Array.isArray(r.slots)
  );
}

// Shares the two request slots with the synergy queries; never retried.
export const opponentBuildQuery = (params: OpponentBuildParams) =>
  queryOptions({
    queryKey: [
      "opponent-build",
      params.champion.id,
      params.opponent.id,
      params.lane,
      params.opponentLane,
      params.tier,
      params.region,
      params.patch,
    ] as const,
    queryFn: async ({ signal }): Promise<OpponentBuildReply> => {
      const reply = await withScraperSlot(signal, () =>
        invoke("lolalytics_get_opponent_build", {
          request: {
            slug: params.champion.slug,
            opponent: params.opponent.slug,
            lane: params.lane,
            opponentLane: params.opponentLane,
            tier: params.tier,
            region: params.region,
            patch: params.patch,
          },
        }),
      );
      if (!isMatchingOpponentBuild(reply, params)) throw NO_OPPONENT_BUILD;
      return reply;
    },
    staleTime: STATS_STALE_MS,
    ...ON_DEMAND_ONLY,
  });
