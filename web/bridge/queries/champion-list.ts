import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";
import type { ChampionEntry, ChampionListReply } from "../types";

export function normalizeChampionList(reply: ChampionListReply | unknown): ChampionEntry[] {
  if (Array.isArray(reply)) return reply as ChampionEntry[];
  if (typeof reply === "object" && reply !== null && "champions" in reply) {
    const { champions } = reply as { champions: unknown };
    if (Array.isArray(champions)) return champions as ChampionEntry[];
  }
  return [];
}

export const championListQuery = () =>
  queryOptions({
    queryKey: ["champion-list"] as const,
    queryFn: async () => normalizeChampionList(await invoke("lolalytics_list_champions")),
    staleTime: HOUR_MS,
    retry: 1,
  });

export const useChampionList = () => useQuery(championListQuery());
