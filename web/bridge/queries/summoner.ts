import { queryOptions, skipToken } from "@tanstack/react-query";
import { invoke, playerIdentifiers } from "../commands";

// A looked-up player's summoner; asks only when both halves of the Riot ID are given.
export const summonerQuery = (region: string, gameName: string, tagLine: string) =>
  queryOptions({
    queryKey: ["summoner", region, gameName, tagLine] as const,
    queryFn:
      gameName !== "" && tagLine !== ""
        ? () => invoke("api_get_summoner_by_riot_id", { region, gameName, tagLine })
        : skipToken,
    meta: { player: playerIdentifiers("api_get_summoner_by_riot_id", { gameName, tagLine }) },
  });
