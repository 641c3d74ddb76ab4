// The saved accounts for views, and their synchronisation with the League client: whoever is
// logged into the client becomes the saved, current account as soon as the client is connected.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { lcuStatusStore, useLcuConnected, type LiveStore } from "../bridge/live-stores";
import { errorMessage } from "../bridge/native";
import { currentSummonerQuery } from "../bridge/queries/current-summoner";
import { platformIdQuery } from "../bridge/queries/platform-id";
import { logError } from "../telemetry/events";
import { pagePersistence } from "./persistence";
import { useSavedAccountsOf, type SavedAccount } from "./saved-accounts";

export const ACCOUNT_REFRESH_MS = 600_000;
export const ACCOUNT_SYNC_RETRIES = 5;
export const ACCOUNT_SYNC_INTERVAL_MS = 15_000;

// 1, 2, 3, 4 and 5 s after the first to the fifth failure.
export const accountSyncRetryDelay = (failures: number) => Math.min(1000 * (failures + 1), 5000);

export function useSavedAccounts() {
  return useSavedAccountsOf(pagePersistence().savedAccounts);
}

// The account sync owns the retry policy of the two shared client queries.
const syncOptions = (connected: boolean) => ({
  enabled: connected,
  retry: ACCOUNT_SYNC_RETRIES,
  retryDelay: accountSyncRetryDelay,
  refetchInterval: ACCOUNT_SYNC_INTERVAL_MS,
  refetchOnWindowFocus: "always" as const,
});

// Unchanged and stamped less than ACCOUNT_REFRESH_MS ago: nothing to write.
export function isFreshAccount(saved: SavedAccount | undefined, client: Omit<SavedAccount, "lastSeenAt">, now: number): boolean {
  return (
    saved !== undefined &&
    saved.gameName === client.gameName &&
    saved.tagLine === client.tagLine &&
    saved.region === client.region &&
    saved.profileIconId === client.profileIconId &&
    saved.summonerLevel === client.summonerLevel &&
    now - saved.lastSeenAt < ACCOUNT_REFRESH_MS
  );
}

// Mounted once by the application root (tests hand in a status store of their own).
export function useAccountSync(statusStore: LiveStore<boolean> = lcuStatusStore): void {
  const connected = useLcuConnected(statusStore);
  const { accounts, currentPuuid, hydrated, upsertAccount, setCurrent } = useSavedAccounts();
  const queryClient = useQueryClient();
  const summoner = useQuery({ ...currentSummonerQuery(), ...syncOptions(connected) });
  const platform = useQuery({ ...platformIdQuery(), ...syncOptions(connected) });
  const reported = useRef(false);

  useEffect(() => {
    if (!connected) return;
    reported.current = false;
    void queryClient.invalidateQueries({ queryKey: currentSummonerQuery().queryKey });
    void queryClient.invalidateQueries({ queryKey: platformIdQuery().queryKey });
  }, [connected, queryClient]);

  useEffect(() => {
    if (!connected || !hydrated || reported.current) return;
    if (summoner.status !== "error" && platform.status !== "error") return;
    reported.current = true;
    logError("lcu", "account sync failed after retries", {
      lcu_connected: true,
      summonerStatus: summoner.status,
      platformStatus: platform.status,
      summonerError: summoner.error ? errorMessage(summoner.error) : null,
      platformError: platform.error ? errorMessage(platform.error) : null,
    });
  }, [connected, hydrated, summoner.status, summoner.error, platform.status, platform.error]);

  const profile = summoner.data;
  const platformId = platform.data;
  useEffect(() => {
    if (!connected || !hydrated || !profile?.puuid || !platformId) return;
    const client = {
      puuid: profile.puuid,
      gameName: profile.gameName,
      tagLine: profile.tagLine,
      region: platformId,
      profileIconId: profile.profileIconId,
      summonerLevel: profile.summonerLevel,
    };
    const saved = accounts.find((account) => account.puuid === profile.puuid);
    if (!isFreshAccount(saved, client, Date.now())) void upsertAccount(client);
    if (currentPuuid !== profile.puuid) void setCurrent(profile.puuid);
  }, [connected, hydrated, profile, platformId, accounts, currentPuuid, upsertAccount, setCurrent]);
}
