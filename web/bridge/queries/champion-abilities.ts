import { queryOptions, skipToken, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";

export const championAbilitiesQuery = (championId: number | undefined) =>
  queryOptions({
    queryKey: ["champion-abilities", championId] as const,
    queryFn: championId === undefined ? skipToken : () => invoke("dd_get_champion_abilities", { championId }),
    staleTime: 24 * HOUR_MS,
    retry: 1,
  });

export const useChampionAbilities = (championId: number | undefined) =>
  useQuery(championAbilitiesQuery(championId));
