// The logged-in player's champion pool for a role, read from their recent matches through the
// League client's summoner and platform id. Without a client, summoner, platform id or role the
// pool is empty, and suggestions simply get no pool bonus.
import {
  useInfiniteQuery,
  useQuery,
  useQueryClient,
  type InfiniteData,
  type QueryFunction,
  type QueryKey,
  type SkipToken,
} from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import { lcuStatusStore, useLcuConnected, type LiveStore } from "../../../bridge/live-stores";
import { currentSummonerQuery } from "../../../bridge/queries/current-summoner";
import { matchesQuery } from "../../../bridge/queries/matches";
import { platformIdQuery } from "../../../bridge/queries/platform-id";
import { MINUTE_MS } from "../../../bridge/query-client";
import type { MatchDto, StatsRole } from "../../../bridge/types";
import { POOL_MATCHES, championPoolFromMatches } from "./champion-pool";
import type { ChampionPoolEntry } from "./types";

const CLIENT_FRESH_MS = 15_000;
const POOL_PAGES = POOL_MATCHES / 10;

// `connection` is the page's client status store; tests hand in their own.
export function useChampionPool(
  role: StatsRole | undefined,
  connection: LiveStore<boolean> = lcuStatusStore,
): ChampionPoolEntry[] {
  const client = useQueryClient();
  const connected = useLcuConnected(connection);
  const active = connected && role !== undefined;
  const summoner = useQuery({ ...currentSummonerQuery(), staleTime: CLIENT_FRESH_MS, retry: false, enabled: active });
  const platform = useQuery({ ...platformIdQuery(), staleTime: CLIENT_FRESH_MS, retry: false, enabled: active });
  const puuid = summoner.data?.puuid;
  const region = platform.data;

  const plain = matchesQuery(region, puuid, "all");
  const matches = useInfiniteQuery({
    queryKey: [...plain.queryKey, "champion-pool"] as const,
    // The page fetch reads only its page parameter, never the key, so it serves the longer key too.
    queryFn: plain.queryFn as QueryFunction<MatchDto[], QueryKey, number> | SkipToken,
    meta: plain.meta,
    initialPageParam: plain.initialPageParam,
    getNextPageParam: plain.getNextPageParam,
    staleTime: 10 * MINUTE_MS,
    gcTime: 30 * MINUTE_MS,
    retry: false,
    enabled: active,
    // The profile's match history of the same player, when cached, spares the first pages.
    initialData: () => {
      const cached = client.getQueryData<InfiniteData<MatchDto[], number>>(plain.queryKey);
      if (!cached) return undefined;
      return { pages: cached.pages.slice(0, POOL_PAGES), pageParams: cached.pageParams.slice(0, POOL_PAGES) };
    },
    initialDataUpdatedAt: () => client.getQueryState(plain.queryKey)?.dataUpdatedAt,
  });

  const loaded = useMemo(() => matches.data?.pages.flat() ?? [], [matches.data]);
  const { hasNextPage, isFetching, isFetchNextPageError, isError, fetchNextPage } = matches;
  const pages = matches.data?.pages.length ?? 0;
  // One page at a time up to 50 matches; a failed page stops the paging.
  useEffect(() => {
    if (!active || pages === 0 || loaded.length >= POOL_MATCHES || !hasNextPage) return;
    if (isFetching || isFetchNextPageError || isError) return;
    void fetchNextPage();
  }, [active, pages, loaded.length, hasNextPage, isFetching, isFetchNextPageError, isError, fetchNextPage]);

  return useMemo(() => (active ? championPoolFromMatches(loaded, puuid, role) : []), [active, loaded, puuid, role]);
}
