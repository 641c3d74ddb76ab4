// The current saved account as the home view needs it, read from "accounts.json": the account
// whose puuid is the stored current one, else the most recently seen one. The saved-accounts
// module owns that file; this is the one place the home view reaches it through.
import { useSyncExternalStore } from "react";
import type { Store } from "../../bridge/plugins/store";
import { pagePersistence } from "../../persistence/persistence";

export interface SavedAccount {
  puuid: string;
  gameName: string;
  tagLine: string;
  region: string;
  profileIconId: number;
  summonerLevel: number;
  lastSeenAt: number;
}

export interface CurrentAccountState {
  currentAccount: SavedAccount | null;
  // False until the file has been read (or failed to be).
  hydrated: boolean;
}

const text = (value: unknown): value is string => typeof value === "string" && value !== "";

// Entries without the parts of a profile path are left out.
function savedAccounts(stored: unknown): SavedAccount[] {
  if (!Array.isArray(stored)) return [];
  const accounts = stored.filter(
    (entry): entry is SavedAccount =>
      typeof entry === "object" &&
      entry !== null &&
      text(entry.puuid) &&
      text(entry.gameName) &&
      typeof entry.tagLine === "string" &&
      text(entry.region),
  );
  const seen = (account: SavedAccount) => (typeof account.lastSeenAt === "number" ? account.lastSeenAt : 0);
  return accounts.sort((a, b) => seen(b) - seen(a));
}

interface AccountsSource {
  get(): CurrentAccountState;
  subscribe(callback: () => void): () => void;
}

function readAccounts(store: Promise<Store>): AccountsSource {
  let state: CurrentAccountState = { currentAccount: null, hydrated: false };
  const subscribers = new Set<() => void>();
  void (async () => {
    let currentAccount: SavedAccount | null = null;
    try {
      const file = await store;
      const accounts = savedAccounts(await file.get("accounts"));
      const currentPuuid = await file.get("currentPuuid");
      currentAccount = accounts.find((account) => account.puuid === currentPuuid) ?? accounts[0] ?? null;
    } catch {
      // An unreadable file means no saved account.
    }
    state = { currentAccount, hydrated: true };
    for (const callback of [...subscribers]) callback();
  })();
  return {
    get: () => state,
    subscribe(callback) {
      subscribers.add(callback);
      return () => void subscribers.delete(callback);
    },
  };
}

// One reading per opened file, so every user shares it and a test's fresh files are read anew.
const sources = new WeakMap<Promise<Store>, AccountsSource>();

function accountsSource(): AccountsSource {
  const store = pagePersistence().accountsStore;
  let source = sources.get(store);
  if (!source) {
    source = readAccounts(store);
    sources.set(store, source);
  }
  return source;
}

export function useCurrentAccount(): CurrentAccountState {
  const source = accountsSource();
  return useSyncExternalStore(source.subscribe, source.get);
}
