// The hooks through which views read and change "settings.json": one per preference object, the
// recent searches and the rune overrides.
import { useCallback, useMemo } from "react";
import type { BuildMode } from "../bridge/types";
import { pagePersistence } from "./persistence";
import type { PreferenceKey, Preferences } from "./preferences";
import { withRecent, withoutRecent, type NewRecentSearch } from "./recent-searches";
import {
  overrideAt,
  overrideKey,
  withOverride,
  withoutOverride,
  type RuneOverride,
  type RuneSelection,
  type SpellPair,
} from "./rune-overrides";
import { useStoredValue } from "./stored-value";

export type PreferenceState<K extends PreferenceKey> = Preferences[K] & {
  // Lays the given fields over the current object and stores the whole object.
  update(patch: Partial<Preferences[K]>): Promise<void>;
};

export interface PreferenceHook<K extends PreferenceKey> {
  (): PreferenceState<K>;
  // For code outside components.
  read(): Preferences[K];
  readonly ready: Promise<void>;
  onChange(listener: (value: Preferences[K]) => void): () => void;
}

export function defineSetting<K extends PreferenceKey>(key: K): PreferenceHook<K> {
  const value = () => pagePersistence().preferences[key];
  function usePreference(): PreferenceState<K> {
    const stored = value();
    const current = useStoredValue(stored);
    const update = useCallback(
      (patch: Partial<Preferences[K]>) => stored.update((previous) => ({ ...previous, ...patch })),
      [stored],
    );
    return useMemo(() => ({ ...current, update }), [current, update]);
  }
  const hook = Object.assign(usePreference, {
    read: () => value().get(),
    onChange: (listener: (value: Preferences[K]) => void) => value().onChange(listener),
  });
  // Read when asked, so defining the hook opens no file.
  Object.defineProperty(hook, "ready", { get: () => value().hydration });
  return hook as PreferenceHook<K>;
}

export const useAutoImportSettings = defineSetting("autoImport");
export const useAutoUpdateSettings = defineSetting("autoUpdate");
export const useTelemetrySettings = defineSetting("telemetry");
export const useDebugSettings = defineSetting("debug");
export const usePickSuggestionSettings = defineSetting("pickSuggestions");
export const useChampSelectSettings = defineSetting("champSelect");

export function useRecentSearches() {
  const value = pagePersistence().recentSearches;
  const recents = useStoredValue(value);
  const addRecent = useCallback(
    (entry: NewRecentSearch) => value.update((list) => withRecent(list, entry, Date.now())),
    [value],
  );
  const removeRecent = useCallback(
    (gameName: string, tagLine: string) => value.update((list) => withoutRecent(list, { gameName, tagLine })),
    [value],
  );
  return { recents, addRecent, removeRecent };
}

// The remembered rune page of a champion in a mode and role. Without a champion id there is no
// key: nothing is read and saving or clearing does nothing.
export function useRuneOverride(championId: number | null | undefined, mode: BuildMode, role: string) {
  const value = pagePersistence().runeOverrides;
  const overrides = useStoredValue(value);
  const key = championId ? overrideKey(championId, mode, role) : null;
  const entry = key === null ? undefined : overrideAt(overrides, key);

  const save = useCallback(
    async (selection: RuneSelection, spells?: SpellPair) => {
      if (key === null) return;
      const savedAt = Date.now();
      const override: RuneOverride = spells ? { selection, spells, savedAt } : { selection, savedAt };
      await value.update((current) => withOverride(current, key, override));
    },
    [key, value],
  );
  // An absent key leaves the object as it was, so nothing is written.
  const clear = useCallback(async () => {
    if (key === null) return;
    await value.update((current) => withoutOverride(current, key));
  }, [key, value]);

  return useMemo(() => ({ override: entry?.selection, spellOverride: entry?.spells, save, clear }), [entry, save, clear]);
}
