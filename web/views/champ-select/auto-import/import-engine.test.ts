// Traces of the auto-import engine under fake timers, with the two client operations stubbed.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { IDLE_SNAPSHOT } from "../../../bridge/snapshot";
import type { ChampSelectSnapshot, ChampionPageReply } from "../../../bridge/types";
import { recordTelemetry, type TelemetryRecord } from "../../../tests/fake-bridge/install";
import { AHRI_PAGE, AHRI_SELECTION, championPage } from "../../../tests/fixtures/champion";
import type { RunePageResult, RuneSelection, SpellImportResult, SpellPair } from "../../champion";
import { classifyImportFailure } from "./classify-failure";
import {
  canApplyImport,
  createAutoImportEngine,
  runesKeyOf,
  spellsKeyOf,
  type AutoImportEngine,
  type ImportInputs,
  type ImportStatuses,
} from "./import-engine";
import { importBadgeLook, type RuneImportStatus, type SpellImportStatus } from "./import-status";

const OTHER_SELECTION: RuneSelection = { ...AHRI_SELECTION, keystone: 8128 };
const ANNIE = championPage({ champion: { id: 1, name: "Annie" } });

interface Given {
  championId?: number;
  reply?: ChampionPageReply;
  selection?: RuneSelection;
  preferred?: SpellPair;
  position?: ImportInputs["position"];
}

function inputs(given: Given = {}, flags: Partial<ImportInputs> = {}): ImportInputs {
  const { championId = 103, reply = AHRI_PAGE, selection = AHRI_SELECTION, preferred, position = "middle" } = given;
  return {
    inChampSelect: true,
    championId,
    enabled: true,
    canApply: true,
    runesKey: runesKeyOf(championId, selection),
    spellsKey: spellsKeyOf(championId, position, preferred, reply),
    reply,
    selection,
    position,
    preferred,
    spell1Id: 4,
    spell2Id: 14,
    ...flags,
  };
}

interface Held<T> {
  resolve(value: T): void;
}

// The engine with stubbed operations: each answers at once unless the test holds it.
function harness({ ready = Promise.resolve(), enabled = (): boolean => true }: { ready?: Promise<void>; enabled?: () => boolean } = {}) {
  const runeCalls: { champion: string; keystone: number }[] = [];
  const spellCalls: { champion: string; force: boolean; client: [number, number] }[] = [];
  const heldRunes: Held<RunePageResult>[] = [];
  let holdRunes = false;
  let runeAnswer: RunePageResult = { kind: "ok", applied: "created" };
  let spellAnswer: SpellImportResult = { kind: "ok", changed: true };
  const seen: ImportStatuses[] = [];
  const engine: AutoImportEngine = createAutoImportEngine({
    settingsReady: () => ready,
    readEnabled: enabled,
    onStatus: (statuses) => seen.push(statuses),
    importRunePage: (reply, selection) => {
      runeCalls.push({ champion: reply.champion.name, keystone: selection.keystone });
      if (!holdRunes) return Promise.resolve(runeAnswer);
      return new Promise((resolve) => heldRunes.push({ resolve }));
    },
    importSummonerSpells: (reply, _position, spell1Id, spell2Id, _preferred, force = false) => {
      spellCalls.push({ champion: reply.champion.name, force, client: [spell1Id, spell2Id] });
      return Promise.resolve(spellAnswer);
    },
  });
  engine.open();
  return {
    engine,
    runeCalls,
    spellCalls,
    heldRunes,
    hold: () => void (holdRunes = true),
    answerRunes: (answer: RunePageResult) => void (runeAnswer = answer),
    answerSpells: (answer: SpellImportResult) => void (spellAnswer = answer),
    statuses: () => engine.statuses(),
  };
}

let telemetry: TelemetryRecord;

beforeEach(() => {
  vi.useFakeTimers();
  telemetry = recordTelemetry();
});

afterEach(() => {
  telemetry.restore();
  vi.useRealTimers();
});

describe("the auto-import debounce", () => {
  it("imports once, 500 ms after the last of several changes, for the last selection", async () => {
    const h = harness();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(300);
    h.engine.update(inputs({ selection: OTHER_SELECTION }));
    await vi.advanceTimersByTimeAsync(499);
    expect(h.runeCalls).toStrictEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.runeCalls).toStrictEqual([{ champion: "Ahri", keystone: 8128 }]);
    // The first automatic spells import asks the client only for a change.
    expect(h.spellCalls).toStrictEqual([{ champion: "Ahri", force: false, client: [4, 14] }]);
    expect(h.statuses()).toStrictEqual({ runes: { kind: "ok", applied: "created" }, spells: { kind: "ok", changed: true } });
    expect(telemetry.events).toStrictEqual([
      { event: "auto_import.runes_applied", properties: { championId: 103, position: "middle", source: "auto" } },
      { event: "auto_import.spells_applied", properties: { championId: 103, position: "middle", source: "auto" } },
    ]);
    // Nothing changes, nothing more is sent.
    h.engine.update(inputs({ selection: OTHER_SELECTION }));
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.runeCalls).toHaveLength(1);
  });

  it.each<[string, Partial<ImportInputs>]>([
    ["a new reply", { reply: { ...AHRI_PAGE } }],
    ["a changed selection", { selection: OTHER_SELECTION, runesKey: runesKeyOf(103, OTHER_SELECTION) }],
    ["a preferred pair", { preferred: { spell1Id: 4, spell2Id: 12 } }],
    ["another position", { position: "all" }],
    ["the client's spells", { spell1Id: 7 }],
    ["the switch turned off and on", { enabled: false }],
  ])("re-arms the 500 ms on %s", async (_, change) => {
    const h = harness();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(400);
    h.engine.update({ ...inputs(), ...change });
    if (change.enabled === false) h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(499);
    expect(h.runeCalls).toStrictEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.runeCalls).toHaveLength(1);
  });

  it("imports nothing while the switch is off, and the needs that remained once it is on again", async () => {
    const h = harness();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(200);
    h.engine.update(inputs({}, { enabled: false }));
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.runeCalls).toStrictEqual([]);
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    expect(h.runeCalls).toHaveLength(1);
    expect(h.spellCalls).toHaveLength(1);
  });

  it("waits for the settings file and reads the switch afresh before it starts", async () => {
    let loaded!: () => void;
    let stored = false;
    const h = harness({ ready: new Promise<void>((resolve) => (loaded = resolve)), enabled: () => stored });
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.runeCalls).toStrictEqual([]);
    stored = true;
    loaded();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.runeCalls).toHaveLength(1);

    // Switched off in the file, though the page has not rendered it yet: nothing starts.
    stored = false;
    h.engine.update(inputs({ selection: OTHER_SELECTION }));
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.runeCalls).toHaveLength(1);
  });

  it("does nothing without canApply or with nothing left to import", async () => {
    const h = harness();
    h.engine.update(inputs({}, { canApply: false }));
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.runeCalls).toStrictEqual([]);
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    expect(h.runeCalls).toHaveLength(1);
    // A new reply of the same build: both keys are applied, so no timer starts at all.
    h.engine.update(inputs({ reply: { ...AHRI_PAGE } }));
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("currency and generations", () => {
  it("drops what is in flight or waiting when the phase leaves champion select", async () => {
    const h = harness();
    h.hold();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    expect(h.statuses().runes).toStrictEqual({ kind: "pending" });
    // A rune edit queues a second page behind the one in flight.
    h.engine.update(inputs({ selection: OTHER_SELECTION }));
    await vi.advanceTimersByTimeAsync(500);
    expect(h.statuses().runes).toStrictEqual({ kind: "pending" });
    telemetry.events.length = 0;

    h.engine.update(inputs({ selection: OTHER_SELECTION }, { inChampSelect: false, canApply: false }));
    // The spells were written before the phase moved on, and stay so.
    expect(h.statuses()).toStrictEqual({ runes: { kind: "idle" }, spells: { kind: "ok", changed: true } });
    h.heldRunes[0]!.resolve({ kind: "ok", applied: "created" });
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.runeCalls).toHaveLength(1);
    expect(h.statuses().runes).toStrictEqual({ kind: "idle" });
    expect(telemetry.events).toStrictEqual([]);
  });

  it("keeps the results of the champion select through the game, and starts idle with the next one", async () => {
    const h = harness();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    h.answerRunes({ kind: "no-free-slot" });
    h.engine.update(inputs({ selection: OTHER_SELECTION }));
    await vi.advanceTimersByTimeAsync(500);
    const imported = { runes: { kind: "no-free-slot" }, spells: { kind: "ok", changed: true } };
    expect(h.statuses()).toStrictEqual(imported);

    // Loading screen, then the game: the phase left champion select, the view is still shown.
    const inGame = inputs({ selection: OTHER_SELECTION }, { inChampSelect: false, canApply: false });
    h.engine.update(inGame);
    h.engine.update({ ...inGame });
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.statuses()).toStrictEqual(imported);
    expect([h.runeCalls.length, h.spellCalls.length]).toStrictEqual([2, 1]);

    h.engine.update(inputs());
    expect(h.statuses()).toStrictEqual({ runes: { kind: "idle" }, spells: { kind: "idle" } });
    await vi.advanceTimersByTimeAsync(500);
    expect([h.runeCalls.length, h.spellCalls.length]).toStrictEqual([3, 2]);
  });

  it("forces the spells after the first import of a generation, and for every manual one", async () => {
    const h = harness();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    h.engine.update(inputs({ championId: 1, reply: ANNIE }));
    await vi.advanceTimersByTimeAsync(500);
    h.engine.applySpells();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.spellCalls.map((call) => [call.champion, call.force])).toStrictEqual([
      ["Ahri", false],
      ["Annie", true],
      ["Annie", true],
    ]);
    expect(telemetry.events.at(-1)).toStrictEqual({
      event: "auto_import.spells_applied",
      properties: { championId: 1, position: "middle", source: "manual" },
    });

    // A new champion select starts without the flag.
    h.engine.update(inputs({ championId: 1, reply: ANNIE }, { inChampSelect: false, canApply: false }));
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    expect(h.spellCalls.at(-1)).toMatchObject({ champion: "Ahri", force: false });
  });

  it("remembers only the last applied key: A, B and A again import A twice", async () => {
    const h = harness();
    for (const [championId, reply] of [[103, AHRI_PAGE], [1, ANNIE], [103, AHRI_PAGE]] as const) {
      h.engine.update(inputs({ championId, reply }));
      await vi.advanceTimersByTimeAsync(500);
    }
    expect(h.runeCalls.map((call) => call.champion)).toStrictEqual(["Ahri", "Annie", "Ahri"]);
  });

  it("shows a page changed back before the timer fired as imported, and sends nothing", async () => {
    const h = harness();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    h.engine.update(inputs({ selection: OTHER_SELECTION }));
    expect(h.statuses().runes).toStrictEqual({ kind: "idle" });
    h.engine.update(inputs());
    expect(h.statuses().runes).toStrictEqual({ kind: "ok", applied: "skipped" });
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.runeCalls).toHaveLength(1);
  });

  it("stops when the view closes: a pending import stays unsent", async () => {
    const h = harness();
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(300);
    h.engine.close();
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.runeCalls).toStrictEqual([]);
    h.engine.applyRunes();
    expect(h.runeCalls).toStrictEqual([]);
  });

  it("imports by hand whatever the switch and the queue say", async () => {
    const h = harness({ enabled: () => false });
    h.engine.update(inputs({}, { enabled: false }));
    h.engine.applyRunes();
    await vi.advanceTimersByTimeAsync(0);
    h.engine.applyRunes();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.runeCalls).toHaveLength(2);
    expect(telemetry.events.map((e) => e.properties?.["source"])).toStrictEqual(["manual", "manual"]);
    // Not without canApply.
    h.engine.update(inputs({}, { enabled: false, canApply: false }));
    h.engine.applyRunes();
    expect(h.runeCalls).toHaveLength(2);
  });
});

describe("failures", () => {
  it.each<[string, RunePageResult, SpellImportResult, object[]]>([
    [
      "a missing rune page slot",
      { kind: "no-free-slot" },
      { kind: "ok", changed: false },
      [
        { event: "auto_import.failed", properties: { target: "runes", reason: "nofreeslot", championId: 103 } },
        { event: "auto_import.spells_applied", properties: { championId: 103, position: "middle", source: "auto" } },
      ],
    ],
    [
      "a refused connection and a player without Flash",
      { kind: "error", message: "Connection refused (os error 111)" },
      { kind: "needs-flash" },
      [{ event: "auto_import.failed", properties: { target: "runes", reason: "lcu_disconnected", championId: 103 } }],
    ],
    [
      "command errors of both kinds",
      { kind: "error", message: "LCU PUT /lol-perks/v1/pages/7 → 500 Internal Server Error" },
      { kind: "error", message: "" },
      [
        { event: "auto_import.failed", properties: { target: "runes", reason: "command_error", championId: 103 } },
        { event: "auto_import.failed", properties: { target: "spells", reason: "unknown", championId: 103 } },
      ],
    ],
  ])("reports %s by its class, and tries again only after a change", async (_, runes, spells, events) => {
    const h = harness();
    h.answerRunes(runes);
    h.answerSpells(spells);
    h.engine.update(inputs());
    await vi.advanceTimersByTimeAsync(500);
    expect(h.statuses()).toStrictEqual({ runes, spells });
    expect(telemetry.events).toStrictEqual(events);
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.runeCalls).toHaveLength(1);
    h.engine.update(inputs({}, { spell1Id: 7 }));
    await vi.advanceTimersByTimeAsync(500);
    expect(h.runeCalls).toHaveLength(2);
  });
});

describe("classifyImportFailure", () => {
  it.each([
    ["", "unknown"],
    ["LCU not connected", "lcu_disconnected"],
    ["error trying to connect: Connection refused (os error 111)", "lcu_disconnected"],
    ["tcp connect error: os error 61", "lcu_disconnected"],
    ["connect ECONNREFUSED 127.0.0.1:2999", "lcu_disconnected"],
    ["League client is not running", "lcu_disconnected"],
    ["LCU PATCH /lol-champ-select/v1/session/my-selection → 404 Not Found", "command_error"],
  ])("%j is %s", (text, expected) => {
    expect(classifyImportFailure(text)).toBe(expected);
  });
});

describe("canApplyImport", () => {
  const snapshot = (fields: Partial<ChampSelectSnapshot> = {}): ChampSelectSnapshot => ({
    ...IDLE_SNAPSHOT,
    phase: "ChampSelect",
    queueId: 420,
    gameMode: "CLASSIC",
    championPickIntent: 103,
    assignedPosition: "middle",
    ...fields,
  });
  const aram = championPage({ queue: "aram", lane: "all" });

  it.each<[string, ChampSelectSnapshot, ChampionPageReply, ImportInputs["position"], boolean]>([
    ["the hovered champion's build for the lane", snapshot(), AHRI_PAGE, "middle", true],
    ["any lane's build under the filter all", snapshot(), championPage({ lane: "top" }), "all", true],
    ["a build for another lane than the position", snapshot(), championPage({ lane: "top" }), "middle", false],
    ["utility against the support build", snapshot(), championPage({ lane: "support" }), "utility", true],
    ["another champion's build", snapshot({ championId: 1 }), AHRI_PAGE, "middle", false],
    ["a ranked build in ARAM", snapshot({ gameMode: "ARAM", queueId: 450 }), AHRI_PAGE, "middle", false],
    ["an ARAM build whatever the lane", snapshot({ gameMode: "ARAM", queueId: 450 }), aram, "middle", true],
    ["a live phase after champion select", snapshot({ phase: "InProgress" }), AHRI_PAGE, "middle", false],
    ["no champion", snapshot({ championPickIntent: 0 }), AHRI_PAGE, "middle", false],
  ])("%s: %s", (_, given, reply, position, expected) => {
    expect(canApplyImport(given, reply, AHRI_SELECTION, position)).toBe(expected);
  });

  it("needs a selection", () => {
    expect(canApplyImport(snapshot(), AHRI_PAGE, undefined, "middle")).toBe(false);
  });
});

describe("the badge's look", () => {
  const ok = { kind: "ok", applied: "created" } as const;
  const spellsOk = { kind: "ok", changed: false } as const;
  const idle = { kind: "idle" } as const;
  it.each<[RuneImportStatus, SpellImportStatus, boolean, string]>([
    [{ kind: "pending" }, { kind: "error", message: "x" }, true, "Importing"],
    [{ kind: "no-free-slot" }, { kind: "error", message: "x" }, true, "Import failed"],
    [{ kind: "no-free-slot" }, { kind: "error", message: "x" }, false, "Retry import"],
    [{ kind: "no-free-slot" }, spellsOk, true, "No free rune page"],
    [{ kind: "no-free-slot" }, { kind: "needs-flash" }, true, "No free rune page"],
    [ok, { kind: "needs-flash" }, true, "Choose spells"],
    [ok, spellsOk, false, "Imported"],
    [ok, idle, true, "Partly imported"],
    [ok, idle, false, "Import"],
    [idle, idle, true, "Not imported"],
  ])("%j and %j (automatic %s): %s", (runes, spells, automatic, label) => {
    expect(importBadgeLook(runes, spells, automatic).label).toBe(label);
  });
});
