import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { BuildMode, ChampionPageReply } from "../../bridge/types";
import { installFakeBridge, recordTelemetry, removeFakeBridge, type TelemetryRecord } from "../../tests/fake-bridge/install";
import type { FakeControl } from "../../tests/fake-bridge/fake-bridge";
import { AHRI_PAGE, AHRI_SELECTION, championPage } from "../../tests/fixtures/champion";
import type { RuneSelection } from "../../persistence/rune-overrides";
import { useBuildSelection } from "./use-build-selection";

let telemetry: TelemetryRecord;
beforeEach(() => {
  telemetry = recordTelemetry();
});
// Generous: CI may have two busy cores.
const SOON = { timeout: 10_000 };

afterEach(() => {
  telemetry.restore();
  removeFakeBridge();
});

const SAVED: RuneSelection = { ...AHRI_SELECTION, keystone: 8128, secondaryRunes: [8224, 8237] };

interface Props {
  championId: number | undefined;
  mode: BuildMode;
  role: string;
  reply: ChampionPageReply | undefined;
  spellPosition?: string;
}

function render(initial: Props) {
  return renderHook((props: Props) => useBuildSelection(props.championId, props.mode, props.role, props.reply, props.spellPosition), {
    initialProps: initial,
  });
}

const storedOverrides = (fake: FakeControl) => (fake.storeFile("settings.json") as { runeOverrides?: Record<string, unknown> } | undefined)?.runeOverrides;

// Holds every read of the settings file until the test answers it, the overrides with `overrides`.
async function answerReads(fake: FakeControl, overrides: unknown) {
  await waitFor(() => expect(fake.pending("plugin:store|get").length).toBeGreaterThan(0), SOON);
  for (const call of fake.pending("plugin:store|get")) {
    const value = call.args.key === "runeOverrides" ? [overrides, true] : [null, false];
    fake.settle(call.id, { value });
  }
}

describe("useBuildSelection", () => {
  it("starts from the reply and tells a custom page from the recommended one", async () => {
    installFakeBridge();
    const { result } = render({ championId: 103, mode: "ranked", role: "middle", reply: AHRI_PAGE });
    expect(result.current.selection).toStrictEqual(AHRI_SELECTION);
    expect(result.current.spells).toStrictEqual({ spell1Id: 4, spell2Id: 14 });
    expect(result.current.isCustom).toBe(false);
    expect(result.current.spellImportPreference).toBeUndefined();

    act(() => result.current.onRuneChange({ ...AHRI_SELECTION, keystone: 8128 }));
    expect(result.current.isCustom).toBe(true);
    act(() => result.current.onRuneChange(AHRI_SELECTION));
    expect(result.current.isCustom).toBe(false);

    act(() => result.current.onRuneChange({ ...AHRI_SELECTION, keystone: 8128 }));
    act(() => result.current.resetToDefault());
    expect(result.current.selection).toStrictEqual(AHRI_SELECTION);
    expect(result.current.isCustom).toBe(false);
    // Reset means: use the recommended spells in this view.
    expect(result.current.spellImportPreference).toStrictEqual({ spell1Id: 4, spell2Id: 14 });
  });

  it("adopts an override once the settings file is read", async () => {
    const fake = installFakeBridge({ answers: { "plugin:store|get": { deferred: true } } });
    const { result } = render({ championId: 103, mode: "ranked", role: "middle", reply: AHRI_PAGE });
    expect(result.current.selection).toStrictEqual(AHRI_SELECTION);
    expect(result.current.remembered).toBe(false);

    await answerReads(fake, { "103:middle": { selection: SAVED, spells: { spell1Id: 14, spell2Id: 4 }, savedAt: 1 } });
    await waitFor(() => expect(result.current.remembered).toBe(true), SOON);
    expect(result.current.selection).toStrictEqual(SAVED);
    expect(result.current.spells).toStrictEqual({ spell1Id: 14, spell2Id: 4 });
    expect(result.current.spellImportPreference).toStrictEqual({ spell1Id: 14, spell2Id: 4 });
    expect(result.current.isCustom).toBe(true);
  });

  it("keeps the player's own edit made before the file was read", async () => {
    const fake = installFakeBridge({ answers: { "plugin:store|get": { deferred: true } } });
    const { result } = render({ championId: 103, mode: "ranked", role: "middle", reply: AHRI_PAGE });
    const edited = { ...AHRI_SELECTION, shards: [5005, 5008, 5011] as RuneSelection["shards"] };
    act(() => result.current.onRuneChange(edited));

    await answerReads(fake, { "103:middle": { selection: SAVED, savedAt: 1 } });
    await waitFor(() => expect(fake.pending("plugin:store|get")).toStrictEqual([]), SOON);
    await act(() => Promise.resolve());
    expect(result.current.selection).toStrictEqual(edited);
    expect(result.current.remembered).toBe(false);
  });

  it("uses the key with an empty scope until the reply names the role", async () => {
    installFakeBridge({
      stores: {
        "settings.json": {
          runeOverrides: { "103:": { selection: SAVED, savedAt: 1 }, "103:middle": { selection: AHRI_SELECTION, savedAt: 2 } },
        },
      },
    });
    const { result, rerender } = render({ championId: 103, mode: "ranked", role: "", reply: undefined });
    await waitFor(() => expect(result.current.selection).toStrictEqual(SAVED), SOON);
    expect(result.current.scope).toBe("");
    rerender({ championId: 103, mode: "ranked", role: "middle", reply: AHRI_PAGE });
    expect(result.current.selection).toStrictEqual(AHRI_SELECTION);
    expect(result.current.remembered).toBe(true);
    expect(result.current.scope).toBe("middle");
  });

  it("saves without spells when none are preferred, and forgets on the second press", async () => {
    const fake = installFakeBridge();
    const { result } = render({ championId: 103, mode: "aram", role: "middle", reply: championPage({ queue: "aram" }) });
    await act(async () => result.current.toggleRemember());
    await waitFor(() => expect(storedOverrides(fake)).toStrictEqual({ "103:aram": { selection: AHRI_SELECTION, savedAt: expect.any(Number) } }), SOON);
    expect(result.current.remembered).toBe(true);

    await act(async () => result.current.toggleRemember());
    await waitFor(() => expect(storedOverrides(fake)).toStrictEqual({}), SOON);
    expect(result.current.remembered).toBe(false);
    expect(telemetry.events).toStrictEqual([
      { event: "champion.rune_override_saved", properties: { championId: 103, role: "aram" } },
      { event: "champion.rune_override_cleared", properties: { championId: 103, role: "aram" } },
    ]);
  });

  it("saves every change at once while remembered, with the spells the player chose", async () => {
    const fake = installFakeBridge();
    const { result } = render({ championId: 64, mode: "ranked", role: "jungle", reply: championPage({ champion: { id: 64, name: "Lee Sin" } }) });
    await act(async () => result.current.toggleRemember());
    // In the jungle a chosen pair keeps Smite.
    await act(async () => result.current.onSpellsChange({ spell1Id: 4, spell2Id: 6 }));
    expect(result.current.spells).toStrictEqual({ spell1Id: 4, spell2Id: 11 });
    await act(async () => result.current.onRuneChange(SAVED));
    await waitFor(() =>
      expect(storedOverrides(fake)).toStrictEqual({
        "64:jungle": { selection: SAVED, spells: { spell1Id: 4, spell2Id: 11 }, savedAt: expect.any(Number) },
      }),
      SOON,
    );

    await act(async () => result.current.resetToDefault());
    await waitFor(() => expect(storedOverrides(fake)).toStrictEqual({}), SOON);
    expect(result.current.selection).toStrictEqual(AHRI_SELECTION);
    expect(telemetry.events.map((e) => e.event)).toStrictEqual(["champion.rune_override_saved", "champion.rune_override_cleared"]);
  });

  it("leaves the spell choice to the Flash rule until the player chooses", () => {
    installFakeBridge();
    const { result } = render({ championId: 103, mode: "ranked", role: "jungle", reply: AHRI_PAGE });
    // The recommended pair is shown with Smite, but nothing is insisted on.
    expect(result.current.spells).toStrictEqual({ spell1Id: 4, spell2Id: 11 });
    expect(result.current.spellImportPreference).toBeUndefined();
    act(() => result.current.onSpellsChange({ spell1Id: 6, spell2Id: 4 }));
    expect(result.current.spellImportPreference).toStrictEqual({ spell1Id: 11, spell2Id: 4 });
    expect(result.current.isCustom).toBe(true);
    act(() => result.current.onSpellsChange(undefined));
    expect(result.current.preferredSpells).toBeUndefined();
    expect(result.current.spellImportPreference).toStrictEqual({ spell1Id: 4, spell2Id: 11 });
  });

  it("starts afresh for another champion", async () => {
    installFakeBridge();
    const { result, rerender } = render({ championId: 103, mode: "ranked", role: "middle", reply: AHRI_PAGE });
    act(() => result.current.onRuneChange(SAVED));
    act(() => result.current.onSpellsChange({ spell1Id: 6, spell2Id: 4 }));
    const annie = championPage({ champion: { id: 1, name: "Annie" } });
    rerender({ championId: 1, mode: "ranked", role: "middle", reply: annie });
    expect(result.current.selection).toStrictEqual(AHRI_SELECTION);
    expect(result.current.preferredSpells).toBeUndefined();
    expect(result.current.spellImportPreference).toBeUndefined();
    expect(result.current.isCustom).toBe(false);
  });
});
