// The stored debug channels reach the native side whenever they change, including when the file
// is first read. Without a `debug` key nothing is sent and the native channels stay off.
import { invoke } from "../bridge/commands";
import type { DebugPreference } from "./preferences";
import type { StoredValue } from "./stored-value";

export function forwardDebugSetting(debug: StoredValue<DebugPreference>): () => void {
  return debug.onChange((channels) => {
    for (const [channel, enabled] of Object.entries(channels)) {
      // Failures change nothing for the page.
      if (typeof enabled === "boolean") invoke("debug_set_channel", { channel, enabled }).catch(() => undefined);
    }
  });
}
