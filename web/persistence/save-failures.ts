// A change of "settings.json" that cannot be saved (a full or read-only disk) still holds for the
// rest of the run; the player is told so, with the store's reason, once per failing save.
import { toast } from "sonner";
import { errorMessage } from "../bridge/native";

export const SAVE_FAILED_TITLE = "Couldn't save your settings";

export function saveFailureDescription(error: unknown): string {
  return `${errorMessage(error)} — the change holds until PRAVIK closes.`;
}

export function toastSaveFailure(error: unknown): void {
  toast.error(SAVE_FAILED_TITLE, { description: saveFailureDescription(error) });
}
