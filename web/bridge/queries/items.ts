import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";
import type { ItemInfo } from "../types";

// An item as the page keeps it: the gold values under camelCase names.
export interface ItemRecord {
  id: number;
  name: string;
  description: string;
  plaintext: string;
  goldTotal: number;
  goldBase: number;
  goldSell: number;
  purchasable: boolean;
}

export function toItemRecord(item: ItemInfo): ItemRecord {
  return {
    id: item.id,
    name: item.name,
    description: item.description,
    plaintext: item.plaintext,
    goldTotal: item.gold_total,
    goldBase: item.gold_base,
    goldSell: item.gold_sell,
    purchasable: item.purchasable,
  };
}

export const itemsQuery = () =>
  queryOptions({
    queryKey: ["items"] as const,
    queryFn: async (): Promise<ReadonlyMap<number, ItemRecord>> =>
      new Map((await invoke("dd_get_items")).map((item) => [item.id, toItemRecord(item)])),
    staleTime: HOUR_MS,
    retry: 1,
  });

export const useItems = () => useQuery(itemsQuery());
