import { invoke } from "../commands";

// Flushes the stores and starts the program again. Never resolves on success: the page ends.
export function relaunch(): Promise<never> {
  return invoke("plugin:process|restart");
}
