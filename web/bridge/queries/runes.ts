import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";
import type { RuneInfo } from "../types";

// Rune trees are entries of the list too, so a tree resolves by its id as well.
export const runesQuery = () =>
  queryOptions({
    queryKey: ["runes"] as const,
    queryFn: async (): Promise<ReadonlyMap<number, RuneInfo>> =>
      new Map((await invoke("dd_get_runes")).map((rune) => [rune.id, rune])),
    staleTime: HOUR_MS,
    retry: 1,
  });

export const useRunes = () => useQuery(runesQuery());
