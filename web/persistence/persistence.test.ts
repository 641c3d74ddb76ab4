import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { loadStore } from "../bridge/plugins/store";
import { isNumber, listOf } from "../bridge/shape";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";
import { forwardDebugSetting } from "./debug-forwarding";
import { createPersistence, pagePersistence } from "./persistence";
import type { PreferenceKey } from "./preferences";
import { RECENT_SEARCHES_LIMIT, withRecent, type RecentSearch } from "./recent-searches";
import type { RuneSelection } from "./rune-overrides";
import { useAutoImportSettings, useRecentSearches, useRuneOverride } from "./settings";
import { createStoredValue } from "./stored-value";

afterEach(removeFakeBridge);

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const selection: RuneSelection = {
  primaryStyleId: 8100,
  keystone: 8112,
  primaryRunes: [8126, 8138, 8135],
  subStyleId: 8300,
  secondaryRunes: [8304, 8347],
  shards: [5008, 5008, 5011],
};

describe("a stored value", () => {
  it("applies a change made before the file was read on top of the stored value", async () => {
    const fake = installFakeBridge({ answers: { "plugin:store|get": { deferred: true } } });
    const value = createStoredValue(loadStore("settings.json"), "list", [] as number[], (_, stored) =>
      listOf(isNumber)(stored) ? stored : undefined,
    );
    const told: number[][] = [];
    value.onChange((next) => told.push(next));
    const change = value.update((list) => [...list, 3]);
    await settle();
    const [read] = fake.pending("plugin:store|get");
    fake.settle(read!.id, { value: [[1, 2], true] });
    await change;
    expect(value.get()).toStrictEqual([1, 2, 3]);
    expect(told).toStrictEqual([[1, 2], [1, 2, 3]]);
    expect(fake.calls("plugin:store|set").map((call) => call.args.value)).toStrictEqual([[1, 2, 3]]);
  });

  it("takes a stored null as absent, and writes nothing for the same object", async () => {
    const fake = installFakeBridge({ stores: { "settings.json": { k: null } } });
    const initial = { a: 1 };
    const value = createStoredValue(loadStore("settings.json"), "k", initial, () => ({ a: 2 }));
    let told = 0;
    value.subscribe(() => told++);
    await value.hydration;
    expect(value.get()).toBe(initial);
    await value.set(initial);
    expect(told).toBe(0);
    expect(fake.calls("plugin:store|set")).toStrictEqual([]);
  });

  it("keeps its initial value, unreported, when the file cannot be opened", async () => {
    installFakeBridge({ stores: { "settings.json": [1] } });
    const persistence = createPersistence();
    await persistence.preferences.autoImport.hydration;
    expect(persistence.preferences.autoImport.get()).toStrictEqual({ enabled: true, tier: "emerald_plus", region: "global" });
    await expect(persistence.preferences.autoImport.set({ enabled: false, tier: "gold", region: "na" })).rejects.toBe(
      "store settings.json is not a JSON object",
    );
  });
});

describe("a change that cannot be saved", () => {
  const REFUSED = "store settings.json cannot be saved: create a temporary file: Read-only file system";

  it("is told once per failing save, holds for the session and leaves the file as it was", async () => {
    const before = { autoImport: { enabled: true, tier: "gold", region: "euw" }, other: 1 };
    const fake = installFakeBridge({ stores: { "settings.json": before }, refusingStores: { "settings.json": REFUSED } });
    const told: unknown[] = [];
    const { preferences, runeOverrides } = createPersistence(undefined, (error) => told.push(error));

    await expect(preferences.autoImport.update((value) => ({ ...value, enabled: false }))).rejects.toBe(REFUSED);
    expect(told).toStrictEqual([REFUSED]);
    expect(preferences.autoImport.get()).toStrictEqual({ enabled: false, tier: "gold", region: "euw" });
    await expect(runeOverrides.set({})).rejects.toBe(REFUSED);
    expect(told).toStrictEqual([REFUSED, REFUSED]);
    expect(fake.storeFile("settings.json")).toStrictEqual(before);

    // The page loaded again in the same run reads the change from the open store.
    const reloaded = createPersistence(undefined, (error) => told.push(error));
    await reloaded.preferences.autoImport.hydration;
    expect(reloaded.preferences.autoImport.get().enabled).toBe(false);

    // Once the disk takes writes again, the next change saves everything that waited.
    fake.refuseStoreWrites("settings.json", null);
    await preferences.autoImport.update((value) => ({ ...value, tier: "diamond" }));
    expect(told).toHaveLength(2);
    expect(fake.storeFile("settings.json")).toStrictEqual({
      autoImport: { enabled: false, tier: "diamond", region: "euw" },
      other: 1,
      runeOverrides: {},
    });
  });
});

describe("the preferences", () => {
  it("lay the stored fields over the defaults and keep what the page does not know", async () => {
    const fake = installFakeBridge({
      stores: { "settings.json": { autoImport: { enabled: false, later: "kept" }, other: { untouched: true } } },
    });
    const { result } = renderHook(() => useAutoImportSettings());
    await waitFor(() => expect(result.current.enabled).toBe(false));
    expect(result.current).toMatchObject({ tier: "emerald_plus", region: "global" });
    await act(() => result.current.update({ tier: "gold" }));
    expect(fake.storeFile("settings.json")).toStrictEqual({
      autoImport: { enabled: false, tier: "gold", region: "global", later: "kept" },
      other: { untouched: true },
    });
    expect(useAutoImportSettings.read().tier).toBe("gold");
  });

  it("start at the defaults without a file and write only what changes", async () => {
    const fake = installFakeBridge();
    const { preferences } = pagePersistence();
    await Promise.all(Object.values(preferences).map((value) => value.hydration));
    expect(Object.fromEntries(Object.entries(preferences).map(([key, value]) => [key, value.get()]))).toStrictEqual({
      autoImport: { enabled: true, tier: "emerald_plus", region: "global" },
      autoUpdate: { enabled: true },
      telemetry: { enabled: true },
      debug: { lcu: false },
      pickSuggestions: { favorableOnly: false },
      champSelect: { showHoverBuild: false },
    });
    await preferences.champSelect.update((value) => ({ ...value, showHoverBuild: true }));
    expect(fake.storeFile("settings.json")).toStrictEqual({ champSelect: { showHoverBuild: true } });
  });
});

describe("the recent searches", () => {
  const entry = (gameName: string, tagLine = "EUW"): Omit<RecentSearch, "timestamp"> => ({
    gameName,
    tagLine,
    region: "EUW1",
    profileIconId: 7,
  });

  it("keep one entry per Riot ID whatever the letter case, newest first, at most 8", () => {
    let list: RecentSearch[] = [];
    for (let i = 1; i <= RECENT_SEARCHES_LIMIT + 1; i++) list = withRecent(list, entry(`Player ${i}`), i);
    expect(list).toHaveLength(RECENT_SEARCHES_LIMIT);
    expect(list.map((recent) => recent.gameName)).toStrictEqual([9, 8, 7, 6, 5, 4, 3, 2].map((i) => `Player ${i}`));
    list = withRecent(list, entry("PLAYER 5", "euw"), 100);
    expect(list).toHaveLength(RECENT_SEARCHES_LIMIT);
    expect(list[0]).toStrictEqual({ ...entry("PLAYER 5", "euw"), timestamp: 100 });
    expect(list.filter((recent) => recent.gameName.toLowerCase() === "player 5")).toHaveLength(1);
  });

  it("are stored through the hook and removed by Riot ID; a stored list of the wrong shape is ignored", async () => {
    const fake = installFakeBridge({ stores: { "settings.json": { recentSearches: { not: "a list" } } } });
    const { result } = renderHook(() => useRecentSearches());
    await act(() => result.current.addRecent(entry("Blue Fox")));
    expect(fake.storeFile("settings.json")).toMatchObject({ recentSearches: [{ ...entry("Blue Fox"), timestamp: expect.any(Number) }] });
    await act(() => result.current.removeRecent("blue fox", "euw"));
    expect(result.current.recents).toStrictEqual([]);
    expect(fake.storeFile("settings.json")).toStrictEqual({ recentSearches: [] });
  });
});

describe("the rune overrides", () => {

  it("keep one override per role in ranked and one per other mode", async () => {
    const fake = installFakeBridge();
    const ranked = renderHook(() => useRuneOverride(103, "ranked", "middle"));
    const aram = renderHook(() => useRuneOverride(103, "aram", "middle"));
    await act(() => ranked.result.current.save(selection, { spell1Id: 4, spell2Id: 14 }));
    await act(() => aram.result.current.save(selection));
    const stored = fake.storeFile("settings.json") as { runeOverrides: Record<string, unknown> };
    expect(Object.keys(stored.runeOverrides)).toStrictEqual(["103:middle", "103:aram"]);
    expect(stored.runeOverrides["103:middle"]).toStrictEqual({ selection, spells: { spell1Id: 4, spell2Id: 14 }, savedAt: expect.any(Number) });
    expect(stored.runeOverrides["103:aram"]).toStrictEqual({ selection, savedAt: expect.any(Number) });
    expect(aram.result.current.override).toStrictEqual(selection);
    expect(aram.result.current.spellOverride).toBeUndefined();

    await act(() => ranked.result.current.clear());
    expect(Object.keys((fake.storeFile("settings.json") as typeof stored).runeOverrides)).toStrictEqual(["103:aram"]);
    fake.clearCalls();
    await act(() => ranked.result.current.clear());
    expect(fake.calls("plugin:store|set")).toStrictEqual([]);
  });

  it("do nothing without a champion", async () => {
    const fake = installFakeBridge();
    const { result } = renderHook(() => useRuneOverride(undefined, "ranked", "top"));
    await act(() => result.current.save(selection));
    expect(result.current.override).toBeUndefined();
    expect(fake.calls("plugin:store|set")).toStrictEqual([]);
  });
});

// Values that are valid JSON but not what the page writes; each key is read through its shape,
// what does not fit is ignored and the file stays as it was.
describe("hostile stored values", () => {
  const recent: RecentSearch = { gameName: "Blue Fox", tagLine: "EUW", region: "EUW1", profileIconId: 7, timestamp: 5 };
  const autoImport = { enabled: true, tier: "emerald_plus", region: "global" };

  it.each<[string, string, unknown, unknown]>([
    ["a text for a switch", "autoImport", { enabled: "false" }, autoImport],
    ["unknown filter ids", "autoImport", { enabled: false, tier: "diamond_plus", region: { kr: true } }, { ...autoImport, enabled: false }],
    ["a list", "autoImport", [false, "gold"], autoImport],
    ["a number", "autoUpdate", 0, { enabled: true }],
    ["a null switch, an unknown field kept", "autoUpdate", { enabled: null, later: [1] }, { enabled: true, later: [1] }],
    ["a number for a switch", "telemetry", { enabled: 0 }, { enabled: true }],
    ["channels that are no booleans", "debug", { lcu: "yes", ws: true, cdn: {} }, { lcu: false, ws: true }],
    ["a text", "pickSuggestions", "favorableOnly", { favorableOnly: false }],
    ["a text for a switch", "champSelect", { showHoverBuild: "true" }, { showHoverBuild: false }],
  ])("a preference with %s (%s) keeps its defaults for what does not fit", async (_case, key, stored, read) => {
    const file = { [key]: stored, other: 1 };
    const fake = installFakeBridge({ stores: { "settings.json": structuredClone(file) } });
    const value = createPersistence().preferences[key as PreferenceKey];
    await value.hydration;
    expect(value.get()).toStrictEqual(read);
    expect(fake.storeFile("settings.json")).toStrictEqual(file);
    expect(fake.calls("plugin:store|set")).toStrictEqual([]);
  });

  it.each<[string, unknown, RecentSearch[]]>([
    ["an object", { 0: recent }, []],
    [
      "entries of other shapes",
      [null, "Blue Fox#EUW", { ...recent, tagLine: 5 }, { ...recent, region: { euw: 1 } }, { ...recent, profileIconId: "7" }, recent, { gameName: "x" }],
      [recent],
    ],
    ["more entries than are kept", Array.from({ length: 12 }, (_, i) => ({ ...recent, gameName: `P${i}` })), Array.from({ length: RECENT_SEARCHES_LIMIT }, (_, i) => ({ ...recent, gameName: `P${i}` }))],
  ])("the recent searches as %s keep only the entries that fit", async (_case, stored, read) => {
    const file = { recentSearches: stored };
    const fake = installFakeBridge({ stores: { "settings.json": structuredClone(file) } });
    const { recentSearches } = createPersistence();
    await recentSearches.hydration;
    expect(recentSearches.get()).toStrictEqual(read);
    expect(fake.storeFile("settings.json")).toStrictEqual(file);
  });

  it.each<[string, unknown]>([
    ["a number for the runes of a row", { selection: { ...selection, primaryRunes: 5 }, savedAt: 1 }],
    ["too few shards", { selection: { ...selection, shards: [5008, 5008] }, savedAt: 1 }],
    ["ids that are texts", { selection: { ...selection, keystone: "8112" }, savedAt: 1 }],
    ["no selection", { spells: { spell1Id: 4, spell2Id: 14 }, savedAt: 1 }],
    ["spells of the wrong shape", { selection, spells: { spell1Id: "4" }, savedAt: 1 }],
    ["no time", { selection }],
    ["null", null],
    ["a list", [selection]],
  ])("a rune override with %s is ignored, the others are read, and it stays in the file", async (_case, bad) => {
    const file = { runeOverrides: { "103:middle": bad, "103:top": { selection, savedAt: 2 } } };
    const fake = installFakeBridge({ stores: { "settings.json": structuredClone(file) } });
    const middle = renderHook(() => useRuneOverride(103, "ranked", "middle"));
    const top = renderHook(() => useRuneOverride(103, "ranked", "top"));
    await waitFor(() => expect(top.result.current.override).toStrictEqual(selection));
    expect(middle.result.current).toMatchObject({ override: undefined, spellOverride: undefined });
    expect(fake.storeFile("settings.json")).toStrictEqual(file);

    await act(() => top.result.current.clear());
    expect(fake.storeFile("settings.json")).toStrictEqual({ runeOverrides: { "103:middle": bad } });
  });

  it("a rune overrides value that is no object reads as none", async () => {
    installFakeBridge({ stores: { "settings.json": { runeOverrides: [{ selection, savedAt: 1 }] } } });
    const { result } = renderHook(() => useRuneOverride(103, "ranked", "middle"));
    await act(() => pagePersistence().runeOverrides.hydration);
    expect(result.current.override).toBeUndefined();
  });
});

describe("the debug forwarding", () => {
  it.each([
    ["no debug key", {}, []],
    ["the lcu channel on", { debug: { lcu: true } }, [{ channel: "lcu", enabled: true }]],
    ["another channel too", { debug: { ws: true } }, [{ channel: "lcu", enabled: false }, { channel: "ws", enabled: true }]],
  ])("with %s sends what the file holds once it is read", async (_case, file, expected) => {
    const fake = installFakeBridge({ stores: { "settings.json": file } });
    const { preferences } = createPersistence();
    forwardDebugSetting(preferences.debug);
    await preferences.debug.hydration;
    await settle();
    expect(fake.calls("debug_set_channel").map((call) => call.args)).toStrictEqual(expected);
  });

  it("sends again on every change and ignores failures", async () => {
    const fake = installFakeBridge({ answers: { debug_set_channel: { reject: "no such channel" } } });
    const { preferences } = createPersistence();
    forwardDebugSetting(preferences.debug);
    await preferences.debug.set({ lcu: true });
    await settle();
    expect(fake.calls("debug_set_channel").map((call) => call.args)).toStrictEqual([{ channel: "lcu", enabled: true }]);
  });
});
