// The page's two files of the shell's key-value store, opened once with autosave on, so every
// change reaches the disk shortly after it was made.
import { loadStore, type Store } from "../bridge/plugins/store";

export const SETTINGS_FILE = "settings.json";
export const ACCOUNTS_FILE = "accounts.json";

export interface StoreFiles {
  settingsStore: Promise<Store>;
  accountsStore: Promise<Store>;
}

export function openStoreFiles(): StoreFiles {
  const settingsStore = loadStore(SETTINGS_FILE);
  const accountsStore = loadStore(ACCOUNTS_FILE);
  // Whoever waits for a file sees its failure; the handles themselves never go unhandled.
  settingsStore.catch(() => undefined);
  accountsStore.catch(() => undefined);
  return { settingsStore, accountsStore };
}
