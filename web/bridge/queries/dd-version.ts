import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../commands";
import { HOUR_MS } from "../query-client";

export const ddVersionQuery = () =>
  queryOptions({
    queryKey: ["dd-version"] as const,
    queryFn: () => invoke("dd_get_version"),
    staleTime: HOUR_MS,
  });

export const useDdVersion = () => useQuery(ddVersionQuery());
