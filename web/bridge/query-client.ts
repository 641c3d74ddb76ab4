// The page's one query cache. Queries are fresh for 5 minutes and retried once unless their
// definition says otherwise; a query that fails for good is reported once.
import { QueryCache, QueryClient, type QueryKey } from "@tanstack/react-query";
import { captureError, type PlayerIdentifier } from "../telemetry/events";

// A query of a player command names the player it is about (`playerIdentifiers` of its command),
// so the report of its failure leaves them out.
export type PageQueryMeta = { player?: readonly PlayerIdentifier[] };

declare module "@tanstack/react-query" {
  interface Register {
    queryMeta: PageQueryMeta;
  }
}

export const MINUTE_MS = 60_000;
export const HOUR_MS = 60 * MINUTE_MS;
export const STATS_STALE_MS = 5 * MINUTE_MS;

// Champion pages, synergies and builds against an opponent are asked for only when a view needs
// them: never retried, and not asked again when the window is shown again or the network returns.
export const ON_DEMAND_ONLY = { retry: false, refetchOnWindowFocus: false, refetchOnReconnect: false } as const;

export function queryKind(key: QueryKey): string {
  const first: unknown = key[0];
  return typeof first === "string" ? first : "unknown";
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({
      onError: (error, query) =>
        captureError(error, { query_kind: queryKind(query.queryKey), kind: "query" }, query.meta?.player),
    }),
    defaultOptions: { queries: { staleTime: STATS_STALE_MS, retry: 1 } },
  });
}

export const queryClient = createQueryClient();
