import { queryOptions } from "@tanstack/react-query";
import { invoke } from "../commands";

// The platform id of the account logged into the League client; shared like the current summoner.
export const platformIdQuery = () =>
  queryOptions({
    queryKey: ["lcu-platform-id"] as const,
    queryFn: () => invoke("lcu_get_platform_id"),
  });
