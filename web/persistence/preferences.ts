// The preference objects of "settings.json", each with its defaults. A stored object is laid over
// its defaults: a field missing from the file keeps its default, and fields the page does not
// know survive, so they are written back unchanged.
import type { Json } from "../bridge/commands";
import type { RankId, RegionId } from "../filters/options";
import { isJsonObject } from "./stored-value";

export interface AutoImportPreference {
  enabled: boolean;
  // The default statistics filters of every view.
  tier: RankId;
  region: RegionId;
}

export interface AutoUpdatePreference {
  enabled: boolean;
}

export interface TelemetryPreference {
  enabled: boolean;
}

// Channel name → on; forwarded to the native side, with no control in the page.
export type DebugPreference = Record<string, boolean>;

export interface PickSuggestionPreference {
  favorableOnly: boolean;
}

export interface ChampSelectPreference {
  showHoverBuild: boolean;
}

export interface Preferences {
  autoImport: AutoImportPreference;
  autoUpdate: AutoUpdatePreference;
  telemetry: TelemetryPreference;
  debug: DebugPreference;
  pickSuggestions: PickSuggestionPreference;
  champSelect: ChampSelectPreference;
}

export type PreferenceKey = keyof Preferences;

export const PREFERENCE_DEFAULTS: { readonly [K in PreferenceKey]: Readonly<Preferences[K]> } = Object.freeze({
  autoImport: Object.freeze({ enabled: true, tier: "emerald_plus", region: "global" }),
  autoUpdate: Object.freeze({ enabled: true }),
  telemetry: Object.freeze({ enabled: true }),
  debug: Object.freeze({ lcu: false }),
  pickSuggestions: Object.freeze({ favorableOnly: false }),
  champSelect: Object.freeze({ showHoverBuild: false }),
});

export const PREFERENCE_KEYS = Object.keys(PREFERENCE_DEFAULTS) as PreferenceKey[];

// The stored fields over the defaults; a stored value that is no object keeps the defaults.
export function layOver<T extends object>(defaults: T, stored: Json): T | undefined {
  return isJsonObject(stored) ? ({ ...defaults, ...stored } as T) : undefined;
}
