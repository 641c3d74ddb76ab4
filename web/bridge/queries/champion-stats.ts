import { queryOptions, skipToken } from "@tanstack/react-query";
import { invoke } from "../commands";
import { ON_DEMAND_ONLY, STATS_STALE_MS } from "../query-client";
import { isInteger, isNumber, isText, listOf, objectOf, type Check } from "../shape";
import type { BuildMode, ChampionFigures, ChampionPageReply, StatsRole } from "../types";

type RequiredKey = "champion" | "stats" | "queue" | "lane" | "tier" | "region" | "primaryRunes" | "secondaryRunes" | "statMods";

export const NO_BUILD_DATA = "No build data available. Try a different filter.";

const isRef = objectOf<{ id: number }>({ id: isInteger });

// The keys every champion page must carry, with their types: the views and the build selection
// read them unguarded, so a reply without them never gets past the query. The optional keys are
// read with care where they are used.
const isChampionPage = objectOf<Pick<ChampionPageReply, RequiredKey>>({
  champion: objectOf<ChampionPageReply["champion"]>({ id: isInteger, name: isText }),
  stats: objectOf<Pick<ChampionFigures, "winRate" | "pickRate" | "banRate" | "rank" | "rankTotal" | "games">>({
    winRate: isNumber,
    pickRate: isNumber,
    banRate: isNumber,
    rank: isNumber,
    rankTotal: isNumber,
    games: isNumber,
  }) as Check<ChampionFigures>,
  queue: isText as Check<BuildMode>,
  lane: isText,
  tier: isText,
  region: isText,
  primaryRunes: objectOf<ChampionPageReply["primaryRunes"]>({ tree: isRef, keystone: isRef, runes: listOf(isRef) }),
  secondaryRunes: objectOf<ChampionPageReply["secondaryRunes"]>({ tree: isRef, runes: listOf(isRef) }),
  statMods: objectOf<ChampionPageReply["statMods"]>({ offense: isRef, flex: isRef, defense: isRef }),
}) as Check<ChampionPageReply>;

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
    ...ON_DEMAND_ONLY,
  });
};
