import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeControl } from "../tests/fake-bridge/fake-bridge";
import { installFakeBridge, recordTelemetry, removeFakeBridge, type TelemetryRecord } from "../tests/fake-bridge/install";
import { createChampSelectStore, createLcuStatusStore, useChampSelectValue, type LiveStore } from "./live-stores";
import { IDLE_SNAPSHOT, isLivePhase } from "./snapshot";
import type { ChampSelectSnapshot } from "./types";

let telemetry: TelemetryRecord;

beforeEach(() => {
  telemetry = recordTelemetry();
});

afterEach(() => {
  telemetry.restore();
  removeFakeBridge();
});

// Lets every pending promise callback run.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function watch<T>(store: LiveStore<T>) {
  const seen: T[] = [];
  const stop = store.subscribe(() => seen.push(store.get()));
  return { seen, stop };
}

const events = () => telemetry.events.map((e) => (e.properties ? [e.event, e.properties] : [e.event]));

describe("the client status store", () => {
  it("subscribes to the event before reading the starting value, and only once", async () => {
    const fake = installFakeBridge({ answers: { lcu_is_connected: { value: true } } });
    const store = createLcuStatusStore();
    expect(fake.listens()).toStrictEqual([]);
    const first = watch(store);
    watch(store);
    await settle();
    const listened = fake.listens("lcu-status");
    const asked = fake.calls("lcu_is_connected");
    expect(listened).toHaveLength(1);
    expect(asked).toHaveLength(1);
    expect(listened[0]!.seq).toBeLessThan(asked[0]!.seq);
    expect(store.get()).toBe(true);
    expect(first.seen).toStrictEqual([true]);
  });

  it.each<[string, boolean[], boolean[], (string | object)[][]]>([
    ["false at start", [false], [], []],
    ["a first true", [true], [true], [["lcu.connected"]]],
    ["true then false", [true, false], [true, false], [["lcu.connected"], ["lcu.disconnected"]]],
    ["a repeated value", [true, true, true], [true], [["lcu.connected"]]],
    ["false, true, false, false", [false, true, false, false], [true, false], [["lcu.connected"], ["lcu.disconnected"]]],
  ])("events %s: subscribers and telemetry", async (_case, payloads, notified, sent) => {
    const fake = installFakeBridge({ answers: { lcu_is_connected: { deferred: true } } });
    const store = createLcuStatusStore();
    const { seen } = watch(store);
    await settle();
    for (const payload of payloads) fake.emit("lcu-status", payload);
    expect(seen).toStrictEqual(notified);
    expect(events()).toStrictEqual(sent);
  });

  it("keeps its value when the starting call fails", async () => {
    const fake = installFakeBridge({ answers: { lcu_is_connected: { reject: "boom" } } });
    const store = createLcuStatusStore();
    watch(store);
    await settle();
    expect(store.get()).toBe(false);
    fake.emit("lcu-status", true);
    expect(store.get()).toBe(true);
  });
});

describe("the champion-select store", () => {
  const champSelect: ChampSelectSnapshot = { ...IDLE_SNAPSHOT, phase: "ChampSelect", queueId: 420, gameMode: "CLASSIC" };

  async function started(fake: FakeControl) {
    const store = createChampSelectStore();
    const watcher = watch(store);
    await settle();
    expect(fake.listens("champ-select:update")).toHaveLength(1);
    return { store, ...watcher };
  }

  it("calls every subscriber for each event, also one equal to the current snapshot", async () => {
    const fake = installFakeBridge({ answers: { lcu_get_champ_select_snapshot: { deferred: true } } });
    const { store, seen } = await started(fake);
    fake.emit("champ-select:update", champSelect);
    fake.emit("champ-select:update", champSelect);
    expect(seen).toHaveLength(2);
    expect(store.get()).toStrictEqual(champSelect);
  });

  it("ignores an idle starting snapshot while idle", async () => {
    const fake = installFakeBridge();
    const { store, seen } = await started(fake);
    expect(fake.calls("lcu_get_champ_select_snapshot")).toHaveLength(1);
    expect(seen).toStrictEqual([]);
    expect(store.get()).toBe(IDLE_SNAPSHOT);
    expect(events()).toStrictEqual([]);
  });

  it("takes a starting snapshot in champion select and reports the entry", async () => {
    const fake = installFakeBridge({ answers: { lcu_get_champ_select_snapshot: { value: champSelect } } });
    const { store, seen } = await started(fake);
    expect(seen).toHaveLength(1);
    expect(store.get()).toStrictEqual(champSelect);
    expect(events()).toStrictEqual([["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }]]);
  });

  it("takes a changed starting snapshot of the same phase without telemetry", async () => {
    const fake = installFakeBridge({ answers: { lcu_get_champ_select_snapshot: { deferred: true } } });
    const { store, seen } = await started(fake);
    fake.emit("champ-select:update", champSelect);
    const [pending] = fake.pending("lcu_get_champ_select_snapshot");
    fake.settle(pending!.id, { value: { ...champSelect, championPickIntent: 7 } });
    await settle();
    expect(seen).toHaveLength(2);
    expect(store.get().championPickIntent).toBe(7);
    expect(events()).toStrictEqual([["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }]]);
  });

  it("reports a failed starting call once and keeps the snapshot", async () => {
    const fake = installFakeBridge({ answers: { lcu_get_champ_select_snapshot: { reject: "LCU not connected" } } });
    const { store } = await started(fake);
    expect(store.get()).toBe(IDLE_SNAPSHOT);
    expect(telemetry.errors).toStrictEqual([
      { error: "LCU not connected", properties: { invoke_cmd: "lcu_get_champ_select_snapshot" } },
    ]);
  });

  it.each<[string, string[], (string | object)[][]]>([
    ["between live phases", ["ChampSelect", "GameStart", "InProgress", "Reconnect", "InProgress"], [["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }]]],
    ["from a live phase to None", ["Reconnect", "None"], [["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }], ["champ_select.exited"]]],
    ["outside the live phases", ["Lobby", "Matchmaking", "None"], []],
  ])("phase telemetry %s", async (_case, phases, sent) => {
    const fake = installFakeBridge({ answers: { lcu_get_champ_select_snapshot: { deferred: true } } });
    await started(fake);
    for (const phase of phases) fake.emit("champ-select:update", { ...champSelect, phase });
    expect(events()).toStrictEqual(sent);
  });

  it("re-renders a reader of one value only when that value changes", async () => {
    const fake = installFakeBridge({ answers: { lcu_get_champ_select_snapshot: { deferred: true } } });
    const store = createChampSelectStore();
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useChampSelectValue(isLivePhase, store);
    });
    await act(settle);
    const before = renders;
    const changes = [
      { ...champSelect, championPickIntent: 103 },
      { ...champSelect, championPickIntent: 1 },
      { ...champSelect, championId: 1, pickLockedIn: true },
      { ...champSelect, phase: "InProgress" },
    ];
    act(() => {
      for (const snapshot of changes) fake.emit("champ-select:update", snapshot);
    });
    expect(result.current).toBe(true);
    act(() => void fake.emit("champ-select:update", { ...champSelect, championPickIntent: 12 }));
    act(() => void fake.emit("champ-select:update", IDLE_SNAPSHOT));
    expect(result.current).toBe(false);
    // Once into the live phases and once out: none for the picks, the hovers or a live phase's change.
    expect(renders - before).toBe(2);
  });
});
