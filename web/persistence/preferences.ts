// The preference objects of "settings.json", each with its defaults. A stored object is laid over
// its defaults: a field missing from the file keeps its default, and fields the page does not
// know survive, so they are written back unchanged.
import type { Json } from "../bridge/commands";
import { isBool, isObject, oneOf, type Check } from "../bridge/shape";
import { RANK_OPTIONS, REGION_OPTIONS, type RankId, type RegionId } from "../filters/options";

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

// What each known field must hold; a stored field that does not is ignored and its default stands.
// The debug object has no fixed fields: every channel must be a boolean.
const PREFERENCE_FIELDS: { readonly [K in PreferenceKey]: { readonly [F in keyof Preferences[K]]?: Check<Preferences[K][F]> } } = {
  autoImport: {
    enabled: isBool,
    tier: oneOf(RANK_OPTIONS.map((option) => option.id)),
    region: oneOf(REGION_OPTIONS.map((option) => option.id)),
  },
  autoUpdate: { enabled: isBool },
  telemetry: { enabled: isBool },
  debug: {},
  pickSuggestions: { favorableOnly: isBool },
  champSelect: { showHoverBuild: isBool },
};

// The stored fields that fit over the defaults; fields the page does not know are kept as they
// are. A stored value that is no object keeps the defaults.
export function readPreference<K extends PreferenceKey>(key: K, defaults: Preferences[K], stored: Json): Preferences[K] | undefined {
  if (!isObject(stored)) return undefined;
  const fields: Readonly<Record<string, Check<unknown> | undefined>> = PREFERENCE_FIELDS[key];
  const fitting = Object.entries(stored).filter(([name, value]) => {
    if (key === "debug") return isBool(value);
    const check = Object.hasOwn(fields, name) ? fields[name] : undefined;
    return check ? check(value) : true;
  });
  return { ...defaults, ...Object.fromEntries(fitting) } as Preferences[K];
}
