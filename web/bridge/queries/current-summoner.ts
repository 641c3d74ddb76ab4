import { queryOptions } from "@tanstack/react-query";
import { invoke } from "../commands";

// The summoner logged into the League client. Several Parts share this key with options of
// their own (freshness, retries, when it runs); they spread these and add theirs.
export const currentSummonerQuery = () =>
  queryOptions({
    queryKey: ["lcu-current-summoner"] as const,
    queryFn: () => invoke("lcu_get_current_summoner"),
  });
