import { queryOptions, skipToken } from "@tanstack/react-query";
import { invoke, playerIdentifiers } from "../commands";

export const rankedQuery = (region: string | undefined, puuid: string | undefined) =>
  queryOptions({
    queryKey: ["ranked", region, puuid] as const,
    queryFn: region && puuid ? () => invoke("api_get_ranked_entries_by_puuid", { region, puuid }) : skipToken,
    meta: { player: playerIdentifiers("api_get_ranked_entries_by_puuid", { puuid }) },
  });
