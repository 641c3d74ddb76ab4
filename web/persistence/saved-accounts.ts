// The League accounts seen logged into the League client on this machine, in "accounts.json":
// `accounts` (most recently seen first) and `currentPuuid`, the account the page treats as the
// user's own. Nothing acts before the file has been read.
import { useSyncExternalStore } from "react";
import type { Json } from "../bridge/commands";
import { errorMessage } from "../bridge/native";
import type { Store } from "../bridge/plugins/store";
import { logError } from "../telemetry/events";
import { isInteger, isNumber, isText, objectOf } from "../bridge/shape";

export const ACCOUNTS_KEY = "accounts";
export const CURRENT_PUUID_KEY = "currentPuuid";

export interface SavedAccount {
  puuid: string;
  gameName: string;
  tagLine: string;
  // The League client's platform id, such as "EUW1".
  region: string;
  profileIconId: number;
  summonerLevel: number;
  // The last time the account was stamped, in ms since the epoch.
  lastSeenAt: number;
}

export interface SavedAccountsState {
  accounts: readonly SavedAccount[];
  currentPuuid: string | null;
  hydrated: boolean;
}

export interface SavedAccounts {
  get(): SavedAccountsState;
  subscribe(callback: () => void): () => void;
  readonly hydration: Promise<void>;
  upsertAccount(account: Omit<SavedAccount, "lastSeenAt">): Promise<void>;
  removeAccount(puuid: string): Promise<void>;
  setCurrent(puuid: string | null): Promise<void>;
}

const nonEmpty = (value: unknown) => typeof value === "string" && value !== "";

export function isValidAccount(account: Partial<SavedAccount>): boolean {
  return nonEmpty(account.puuid) && nonEmpty(account.gameName) && nonEmpty(account.region);
}

// Newest first; accounts seen at the same time keep their order.
export function byLastSeen(accounts: readonly SavedAccount[]): SavedAccount[] {
  return [...accounts].sort((a, b) => (b.lastSeenAt ?? 0) - (a.lastSeenAt ?? 0));
}

const isSavedAccount = objectOf<SavedAccount>({
  puuid: isText,
  gameName: isText,
  tagLine: isText,
  region: isText,
  profileIconId: isInteger,
  summonerLevel: isInteger,
  lastSeenAt: isNumber,
});

// The stored list; an entry of another shape, or without a puuid, could be neither shown nor
// told apart.
function readAccounts(stored: Json | undefined): SavedAccount[] {
  if (!Array.isArray(stored)) return [];
  return (stored as unknown[]).filter((entry): entry is SavedAccount => isSavedAccount(entry) && nonEmpty(entry.puuid));
}

export function createSavedAccounts(store: Promise<Store>, now: () => number = Date.now): SavedAccounts {
  let state: SavedAccountsState = { accounts: [], currentPuuid: null, hydrated: false };
  const subscribers = new Set<() => void>();

  const change = (next: Partial<SavedAccountsState>) => {
    state = { ...state, ...next };
    for (const callback of [...subscribers]) callback();
  };

  const hydration = (async () => {
    try {
      const files = await store;
      const [accounts, currentPuuid] = await Promise.all([files.get(ACCOUNTS_KEY), files.get(CURRENT_PUUID_KEY)]);
      change({
        accounts: byLastSeen(readAccounts(accounts)),
        currentPuuid: typeof currentPuuid === "string" ? currentPuuid : null,
        hydrated: true,
      });
    } catch (error) {
      logError("saved-accounts", "hydration failed", { error: errorMessage(error) });
      change({ hydrated: true });
    }
  })();

  const persistAccounts = async (accounts: readonly SavedAccount[]) => {
    await hydration;
    const sorted = byLastSeen(accounts);
    change({ accounts: sorted });
    await (await store).set(ACCOUNTS_KEY, sorted as unknown as Json);
  };

  const persistCurrentPuuid = async (puuid: string | null) => {
    await hydration;
    if (puuid === state.currentPuuid) return;
    change({ currentPuuid: puuid });
    await (await store).set(CURRENT_PUUID_KEY, puuid);
  };

  return {
    get: () => state,
    subscribe(callback) {
      subscribers.add(callback);
      return () => void subscribers.delete(callback);
    },
    hydration,
    async upsertAccount(account) {
      if (!isValidAccount(account)) {
        logError("saved-accounts", "refusing to upsert invalid account");
        return;
      }
      await hydration;
      const others = state.accounts.filter((saved) => saved.puuid !== account.puuid);
      await persistAccounts([{ ...account, lastSeenAt: now() }, ...others]);
    },
    async removeAccount(puuid) {
      await hydration;
      await persistAccounts(state.accounts.filter((saved) => saved.puuid !== puuid));
      if (state.currentPuuid === puuid) await persistCurrentPuuid(null);
    },
    setCurrent: persistCurrentPuuid,
  };
}

// The account of `currentPuuid`, else the most recently seen one, else none.
export function currentAccountOf(state: SavedAccountsState): SavedAccount | undefined {
  return state.accounts.find((account) => account.puuid === state.currentPuuid) ?? state.accounts[0];
}

export function useSavedAccountsOf(saved: SavedAccounts) {
  const state = useSyncExternalStore(saved.subscribe, saved.get);
  return {
    accounts: state.accounts,
    currentAccount: currentAccountOf(state),
    currentPuuid: state.currentPuuid,
    hydrated: state.hydrated,
    upsertAccount: saved.upsertAccount,
    removeAccount: saved.removeAccount,
    setCurrent: saved.setCurrent,
  };
}
