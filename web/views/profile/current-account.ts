// The current saved account as the home view needs it: the saved-accounts module decides which
// one is current; an account without the parts of a profile path cannot be opened.
import { useSavedAccounts } from "../../persistence/accounts";
import type { SavedAccount } from "../../persistence/saved-accounts";

export type { SavedAccount };

export interface CurrentAccountState {
  currentAccount: SavedAccount | null;
  // False until the file has been read (or failed to be).
  hydrated: boolean;
}

const text = (value: unknown): value is string => typeof value === "string" && value !== "";

export function useCurrentAccount(): CurrentAccountState {
  const { currentAccount, hydrated } = useSavedAccounts();
  const usable =
    currentAccount !== undefined &&
    text(currentAccount.gameName) &&
    typeof currentAccount.tagLine === "string" &&
    text(currentAccount.region);
  return { currentAccount: usable ? currentAccount : null, hydrated };
}
