import { infiniteQueryOptions, skipToken, useInfiniteQuery } from "@tanstack/react-query";
import { invoke, playerIdentifiers } from "../commands";
import { MINUTE_MS } from "../query-client";
import type { MatchDto } from "../types";

export const MATCH_PAGE_SIZE = 10;

// A queue id, or "all": then the queue is left out of the call.
export type MatchQueue = number | "all";

// A further page exists only after a full one.
export function nextMatchStart(lastPage: readonly MatchDto[], lastStart: number): number | undefined {
  return lastPage.length === MATCH_PAGE_SIZE ? lastStart + MATCH_PAGE_SIZE : undefined;
}

export const matchesQuery = (region: string | undefined, puuid: string | undefined, queue: MatchQueue) =>
  infiniteQueryOptions({
    queryKey: ["matches", region, puuid, queue] as const,
    queryFn:
      region && puuid
        ? ({ pageParam }: { pageParam: number }) =>
            invoke("api_get_matches_by_puuid", {
              region,
              puuid,
              start: pageParam,
              count: MATCH_PAGE_SIZE,
              queue: queue === "all" ? undefined : queue,
            })
        : skipToken,
    meta: { player: playerIdentifiers("api_get_matches_by_puuid", { puuid }) },
    initialPageParam: 0,
    getNextPageParam: (lastPage, _pages, lastStart) => nextMatchStart(lastPage, lastStart),
    staleTime: 2 * MINUTE_MS,
    retry: 1,
  });

// The matches of every loaded page, in order, with the paging controls.
export function useMatches(region: string | undefined, puuid: string | undefined, queue: MatchQueue) {
  const query = useInfiniteQuery(matchesQuery(region, puuid, queue));
  return {
    matches: query.data?.pages.flat() ?? [],
    fetchNextPage: query.fetchNextPage,
    hasNextPage: query.hasNextPage,
    isFetchingNextPage: query.isFetchingNextPage,
    isLoading: query.isLoading,
    query,
  };
}
