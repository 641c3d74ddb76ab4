// Rune pages the user chose to remember, one per champion and role in ranked play and one per
// champion in each other mode, under "{championId}:{overrideScope}" in "settings.json".
import type { BuildMode } from "../bridge/types";
import type { Json } from "../bridge/commands";
import { isJsonObject } from "./stored-value";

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

export type RuneOverrides = Record<string, RuneOverride>;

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
  if (!(key in overrides)) return overrides;
  const { [key]: _removed, ...rest } = overrides;
  return rest;
}

export function readRuneOverrides(_initial: RuneOverrides, stored: Json): RuneOverrides | undefined {
  return isJsonObject(stored) ? (stored as unknown as RuneOverrides) : undefined;
}
