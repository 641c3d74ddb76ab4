import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";

export const runeTreesQuery = () =>
  queryOptions({
    queryKey: ["rune-trees"] as const,
    queryFn: () => invoke("dd_get_rune_trees"),
    staleTime: HOUR_MS,
    retry: 1,
  });

export const useRuneTrees = () => useQuery(runeTreesQuery());
