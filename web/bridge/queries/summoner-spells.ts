import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";
import type { SummonerSpellInfo } from "../types";

// Keyed by the spell's `key` read as a number: the spell id the League client uses.
export const summonerSpellsQuery = () =>
  queryOptions({
    queryKey: ["summonerSpells"] as const,
    queryFn: async (): Promise<ReadonlyMap<number, SummonerSpellInfo>> =>
      new Map((await invoke("dd_get_summoner_spells")).map((spell) => [Number(spell.key), spell])),
    staleTime: HOUR_MS,
    retry: 1,
  });

export const useSummonerSpells = () => useQuery(summonerSpellsQuery());
