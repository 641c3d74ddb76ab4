// Rune pages the user chose to remember, one per champion and role in ranked play and one per
// champion in each other mode, under "{championId}:{overrideScope}" in "settings.json".
import type { Json } from "../bridge/commands";
import { isInteger, isNumber, isObject, listOf, objectOf, optional, type Check } from "../bridge/shape";
import type { BuildMode } from "../bridge/types";

export const RUNE_OVERRIDES_KEY = "runeOverrides";

export interface RuneSelection {
  primaryStyleId: number;
  keystone: number;
  primaryRunes: [number, number, number];
  subStyleId: number;
  secondaryRunes: [number, number];
  // Offense, flex, defense.
  shards: [number, number, number];
}

export interface SpellPair {
  spell1Id: number;
  spell2Id: number;
}

export interface RuneOverride {
  selection: RuneSelection;
  // Present only when a spell preference was saved.
  spells?: SpellPair;
  savedAt: number;
}

// The stored object as read: its entries are checked only when one is read, so an entry the page
// cannot read is ignored and still written back as it was.
export type RuneOverrides = Readonly<Record<string, unknown>>;

const ids = (length: number) => listOf(isInteger, length);

const isRuneSelection = objectOf<RuneSelection>({
  primaryStyleId: isInteger,
  keystone: isInteger,
  primaryRunes: ids(3) as Check<RuneSelection["primaryRunes"]>,
  subStyleId: isInteger,
  secondaryRunes: ids(2) as Check<RuneSelection["secondaryRunes"]>,
  shards: ids(3) as Check<RuneSelection["shards"]>,
});

const isRuneOverride = objectOf<RuneOverride>({
  selection: isRuneSelection,
  spells: optional(objectOf<SpellPair>({ spell1Id: isInteger, spell2Id: isInteger })),
  savedAt: isNumber,
});

// The override under the key, when it has the shape the page writes.
export function overrideAt(overrides: RuneOverrides, key: string): RuneOverride | undefined {
  const entry = Object.hasOwn(overrides, key) ? overrides[key] : undefined;
  return isRuneOverride(entry) ? entry : undefined;
}

// The role in ranked play, else the build mode itself.
export function overrideScope(mode: BuildMode, role: string): string {
  return mode === "ranked" ? role : mode;
}

export function overrideKey(championId: number, mode: BuildMode, role: string): string {
  return `${championId}:${overrideScope(mode, role)}`;
}

export function withOverride(overrides: RuneOverrides, key: string, override: RuneOverride): RuneOverrides {
  return { ...overrides, [key]: override };
}

export function withoutOverride(overrides: RuneOverrides, key: string): RuneOverrides {
  if (!Object.hasOwn(overrides, key)) return overrides;
  const { [key]: _removed, ...rest } = overrides;
  return rest;
}

export function readRuneOverrides(_initial: RuneOverrides, stored: Json): RuneOverrides | undefined {
  return isObject(stored) ? stored : undefined;
}
