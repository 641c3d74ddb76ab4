import { queryOptions, skipToken } from "@tanstack/react-query";
import { invoke } from "../commands";
import { STATS_STALE_MS } from "../query-client";
import type { BuildMode, ChampionPageReply, StatsRole } from "../types";

export const NO_BUILD_DATA = "No build data available. Try a different filter.";

function isChampionPage(reply: unknown): reply is ChampionPageReply {
  return typeof reply === "object" && reply !== null && "champion" in reply && "stats" in reply;
}

// A lane is sent only for ranked builds; the other modes have none. Never retried.
export const championStatsQuery = (
  slug: string | undefined,
  queue: BuildMode,
  tier: string,
  region: string,
  lane: StatsRole | undefined,
) => {
  const sentLane = queue === "ranked" ? lane : undefined;
  return queryOptions({
    queryKey: ["lolalytics-champion", slug, tier, region, sentLane, queue] as const,
    queryFn: slug
      ? async (): Promise<ChampionPageReply> => {
          const reply = await invoke("lolalytics_get_champion", { slug, queue, tier, region, lane: sentLane });
          if (!isChampionPage(reply)) throw NO_BUILD_DATA;
          return reply;
        }
      : skipToken,
    staleTime: STATS_STALE_MS,
    retry: false,
  });
};
