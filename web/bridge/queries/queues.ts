import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";
import type { QueueInfo } from "../types";

// "5v5 Ranked Solo games" reads "Ranked Solo".
export function shortenQueueDescription(description: string | null | undefined): string | null {
  if (description === null || description === undefined) return null;
  return description.replace(/ games$/i, "").replace(/^5v5 /i, "");
}

export const queuesQuery = () =>
  queryOptions({
    queryKey: ["queues"] as const,
    queryFn: async (): Promise<ReadonlyMap<number, QueueInfo>> =>
      new Map(
        (await invoke("dd_get_queues")).map((queue) => [
          queue.queueId,
          { ...queue, description: shortenQueueDescription(queue.description) },
        ]),
      ),
    staleTime: HOUR_MS,
    retry: 1,
  });

export const useQueues = () => useQuery(queuesQuery());
