// Everything the page keeps between runs: the two store files, the values mirrored from
// "settings.json" and the saved accounts of "accounts.json". One per page run, made when the page script starts; tests make their own
// against their fake bridge (resetPagePersistence drops the page's one).
import type { Store } from "../bridge/plugins/store";
import { PREFERENCE_DEFAULTS, readPreference, type PreferenceKey, type Preferences } from "./preferences";
import { readRecentSearches, RECENT_SEARCHES_KEY, type RecentSearch } from "./recent-searches";
import { readRuneOverrides, RUNE_OVERRIDES_KEY, type RuneOverrides } from "./rune-overrides";
import { createSavedAccounts, type SavedAccounts } from "./saved-accounts";
import { openStoreFiles, type StoreFiles } from "./store-files";
import { toastSaveFailure } from "./save-failures";
import { createStoredValue, type StoredValue, type WriteFailureListener } from "./stored-value";

export type PreferenceValues = { readonly [K in PreferenceKey]: StoredValue<Preferences[K]> };

export interface Persistence extends StoreFiles {
  preferences: PreferenceValues;
  recentSearches: StoredValue<RecentSearch[]>;
  runeOverrides: StoredValue<RuneOverrides>;
  savedAccounts: SavedAccounts;
}

function preference<K extends PreferenceKey>(
  store: Promise<Store>,
  key: K,
  onWriteFailure: WriteFailureListener,
): StoredValue<Preferences[K]> {
  const defaults = { ...PREFERENCE_DEFAULTS[key] } as Preferences[K];
  return createStoredValue(store, key, defaults, (initial, stored) => readPreference(key, initial, stored), onWriteFailure);
}

// A change of "settings.json" that cannot be saved is shown to the player (a toast by default).
export function createPersistence(files: StoreFiles = openStoreFiles(), onWriteFailure: WriteFailureListener = toastSaveFailure): Persistence {
  const store = files.settingsStore;
  return {
    ...files,
    preferences: {
      autoImport: preference(store, "autoImport", onWriteFailure),
      autoUpdate: preference(store, "autoUpdate", onWriteFailure),
      telemetry: preference(store, "telemetry", onWriteFailure),
      debug: preference(store, "debug", onWriteFailure),
      pickSuggestions: preference(store, "pickSuggestions", onWriteFailure),
      champSelect: preference(store, "champSelect", onWriteFailure),
    },
    recentSearches: createStoredValue<RecentSearch[]>(store, RECENT_SEARCHES_KEY, [], readRecentSearches, onWriteFailure),
    runeOverrides: createStoredValue<RuneOverrides>(store, RUNE_OVERRIDES_KEY, {}, readRuneOverrides, onWriteFailure),
    savedAccounts: createSavedAccounts(files.accountsStore),
  };
}

let page: Persistence | null = null;

export function pagePersistence(): Persistence {
  page ??= createPersistence();
  return page;
}

// Tests only: the next use opens the files again, against whatever bridge is installed then.
export function resetPagePersistence(): void {
  page = null;
}
