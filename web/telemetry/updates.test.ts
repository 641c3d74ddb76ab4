import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UpdateMetadata } from "../bridge/commands";
import { relaunch } from "../bridge/plugins/process";
import { loadStore } from "../bridge/plugins/store";
import { checkForUpdate } from "../bridge/plugins/updater";
import { installFakeBridge, recordTelemetry, removeFakeBridge, type TelemetryRecord } from "../tests/fake-bridge/install";
import { createAppVersion } from "./app-version";
import {
  createUpdateFlow,
  UPDATE_CHECK_INTERVAL_MS,
  useAutoUpdate,
  type UpdateFlow,
  type UpdateToasts,
} from "./updates";

const OFFER: UpdateMetadata = { rid: 4, version: "0.4.0", currentVersion: "0.3.0", body: "  Faster start.\n  ", date: null };

function spyToasts() {
  const shown: unknown[][] = [];
  const toasts: UpdateToasts = {
    message: (title, options) => shown.push(["message", title, options]),
    success: (title, options) => shown.push(["success", title, options]),
    error: (title, options) => shown.push(["error", title, options]),
    loading: (title) => {
      shown.push(["loading", title]);
      return "progress";
    },
  };
  return { toasts, shown };
}

let telemetry: TelemetryRecord;

beforeEach(() => {
  telemetry = recordTelemetry();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  telemetry.restore();
  removeFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function flow(): { flow: UpdateFlow; shown: unknown[][] } {
  const { toasts, shown } = spyToasts();
  const settingsStore = loadStore("settings.json");
  return {
    flow: createUpdateFlow({
      settingsStore: () => settingsStore,
      appVersion: createAppVersion(),
      check: checkForUpdate,
      restart: relaunch,
      toasts,
    }),
    shown,
  };
}

const clickInstall = (shown: unknown[][]) => {
  const announcement = shown.find(([kind]) => kind === "message")![2] as { action: { onClick(): void } };
  announcement.action.onClick();
};

describe("an update check", () => {
  it("announces an offered version once per run, with its notes trimmed, until dismissed", async () => {
    installFakeBridge({ update: OFFER });
    const { flow: updates, shown } = flow();
    await updates.checkForUpdates({ silent: true });
    await updates.checkForUpdates();
    expect(shown).toStrictEqual([
      [
        "message",
        "Update available — v0.4.0",
        { description: "Faster start.", duration: Infinity, action: { label: "Install & restart", onClick: expect.any(Function) } },
      ],
    ]);
    expect(telemetry.events).toStrictEqual([
      { event: "update.check_completed", properties: { available: true, version: "0.4.0" } },
      { event: "update.check_completed", properties: { available: true, version: "0.4.0" } },
    ]);
  });

  it.each([
    [null, "A new version of PRAVIK is ready."],
    ["   ", "A new version of PRAVIK is ready."],
    ["<b>bold</b> & more", "<b>bold</b> & more"],
  ])("describes notes %j as %j", async (body, description) => {
    installFakeBridge({ update: { ...OFFER, body } });
    const { flow: updates, shown } = flow();
    await updates.checkForUpdates();
    expect(shown[0]![2]).toMatchObject({ description });
  });

  it.each([
    [false, [["success", "You're on the latest version.", undefined]]],
    [true, []],
  ])("without an update (silent %s) shows %j", async (silent, toasts) => {
    installFakeBridge();
    const { flow: updates, shown } = flow();
    await updates.checkForUpdates({ silent });
    expect(shown).toStrictEqual(toasts);
    expect(telemetry.events).toStrictEqual([{ event: "update.check_completed", properties: { available: false, version: null } }]);
  });

  it("that fails is reported, and shown only when asked for by hand", async () => {
    installFakeBridge({ answers: { "plugin:updater|check": { reject: "update feed: HTTP 503" } } });
    const { flow: updates, shown } = flow();
    await updates.checkForUpdates({ silent: true });
    expect(console.warn).toHaveBeenCalledWith("[updater] check failed", "update feed: HTTP 503");
    await updates.checkForUpdates();
    expect(shown).toStrictEqual([["error", "Update check failed", { description: "update feed: HTTP 503" }]]);
    expect(telemetry.events.map((e) => e.properties)).toStrictEqual([
      { stage: "check", message: "update feed: HTTP 503" },
      { stage: "check", message: "update feed: HTTP 503" },
    ]);
  });

  it("runs one at a time: a silent check asked for again while it runs is not repeated", async () => {
    const fake = installFakeBridge({ answers: { "plugin:updater|check": { deferred: true } } });
    const { flow: updates, shown } = flow();
    const first = updates.checkForUpdates({ silent: true });
    const second = updates.checkForUpdates({ silent: true });
    expect(fake.calls("plugin:updater|check")).toHaveLength(1);
    fake.settle(fake.pending("plugin:updater|check")[0]!.id, { value: null });
    await Promise.all([first, second]);
    expect(shown).toStrictEqual([]);
    fake.answer("plugin:updater|check", { value: null });
    await updates.checkForUpdates();
    expect(fake.calls("plugin:updater|check")).toHaveLength(2);
  });

  it.each<[string, { value: null } | { reject: string }, unknown[][], object]>([
    [
      "no update",
      { value: null },
      [["success", "You're on the latest version.", undefined]],
      { event: "update.check_completed", properties: { available: false, version: null } },
    ],
    [
      "a failure",
      { reject: "update feed: HTTP 503" },
      [["error", "Update check failed", { description: "update feed: HTTP 503" }]],
      { event: "update.failed", properties: { stage: "check", message: "update feed: HTTP 503" } },
    ],
  ])("asked for by hand while the automatic check runs, shows that check's outcome: %s", async (_case, answer, toasts, event) => {
    const fake = installFakeBridge({ answers: { "plugin:updater|check": { deferred: true } } });
    const { flow: updates, shown } = flow();
    const automatic = updates.checkForUpdates({ silent: true });
    let manualDone = false;
    const manual = updates.checkForUpdates().then(() => (manualDone = true));
    await Promise.resolve();
    expect(manualDone).toBe(false);
    fake.settle(fake.pending("plugin:updater|check")[0]!.id, answer);
    await Promise.all([automatic, manual]);
    expect(fake.calls("plugin:updater|check")).toHaveLength(1);
    expect(shown).toStrictEqual(toasts);
    expect(telemetry.events).toStrictEqual([event]);
  });
});

describe("installing an update", () => {
  it("downloads, installs and restarts, showing progress in one toast", async () => {
    const fake = installFakeBridge({ update: OFFER });
    const { flow: updates, shown } = flow();
    await updates.checkForUpdates({ silent: true });
    clickInstall(shown);
    await vi.waitFor(() => expect(fake.pending("plugin:process|restart")).toHaveLength(1));
    expect(fake.calls().map((call) => call.name).filter((name) => !name.startsWith("plugin:store"))).toStrictEqual([
      "plugin:updater|check",
      "plugin:app|version",
      "plugin:updater|download_and_install",
      "plugin:process|restart",
    ]);
    expect(fake.calls("plugin:updater|download_and_install")[0]!.args).toStrictEqual({ rid: 4 });
    expect(shown.slice(1)).toStrictEqual([
      ["loading", "Downloading v0.4.0…"],
      ["success", "Update installed — restarting.", { id: "progress" }],
    ]);
    expect(telemetry.events.slice(1)).toStrictEqual([
      { event: "update.install_started", properties: { from_version: "0.3.0", to_version: "0.4.0" } },
    ]);
  });

  it("starts one install and one restart for a double click, and may start again after a failed download", async () => {
    const fake = installFakeBridge({
      update: OFFER,
      answers: { "plugin:updater|download_and_install": [{ reject: "download: timed out" }, { value: null }] },
    });
    const { flow: updates, shown } = flow();
    await updates.checkForUpdates({ silent: true });
    clickInstall(shown);
    clickInstall(shown);
    await vi.waitFor(() => expect(shown.at(-1)?.[0]).toBe("error"));
    expect(fake.calls("plugin:updater|download_and_install")).toHaveLength(1);

    clickInstall(shown);
    clickInstall(shown);
    await vi.waitFor(() => expect(fake.pending("plugin:process|restart")).toHaveLength(1));
    clickInstall(shown);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(fake.calls("plugin:updater|download_and_install")).toHaveLength(2);
    expect(fake.calls("plugin:process|restart")).toHaveLength(1);
    expect(shown.filter(([kind]) => kind === "loading")).toHaveLength(2);
    expect(telemetry.events.filter((e) => e.event === "update.install_started")).toHaveLength(2);
  });

  it.each([
    ["download", "plugin:updater|download_and_install", "download: signature does not match"],
    ["install", "plugin:process|restart", "restart failed: no executable"],
  ])("that fails at the %s stage says so in the progress toast", async (stage, command, text) => {
    const fake = installFakeBridge({ update: OFFER, answers: { [command]: { reject: text } } });
    const { flow: updates, shown } = flow();
    await updates.checkForUpdates({ silent: true });
    clickInstall(shown);
    await vi.waitFor(() => expect(shown.at(-1)?.[0]).toBe("error"));
    expect(shown.at(-1)).toStrictEqual(["error", "Update failed", { id: "progress", description: text }]);
    expect(telemetry.events.at(-1)).toStrictEqual({ event: "update.failed", properties: { stage, message: text } });
    expect(fake.calls("plugin:process|restart")).toHaveLength(stage === "download" ? 0 : 1);
  });
});

describe("the upgrade detection", () => {
  it.each([
    ["the very first start", {}, [], 1],
    ["the same version again", { "app.last_launched_version": "0.3.0" }, [], 0],
    [
      "a new version",
      { "app.last_launched_version": "0.2.9" },
      [{ event: "update.installed", properties: { from_version: "0.2.9", to_version: "0.3.0" } }],
      1,
    ],
  ])("on %s", async (_case, file, events, saves) => {
    const fake = installFakeBridge({ stores: { "settings.json": { other: 1, ...file } } });
    const { flow: updates } = flow();
    await updates.detectUpgrade();
    await updates.detectUpgrade();
    expect(telemetry.events).toStrictEqual(events);
    expect(fake.storeFile("settings.json")).toStrictEqual({ other: 1, "app.last_launched_version": "0.3.0" });
    expect(fake.calls("plugin:store|save")).toHaveLength(saves);
  });

  it("that fails is reported once", async () => {
    installFakeBridge({ answers: { "plugin:app|version": { reject: "no version" } } });
    const { flow: updates } = flow();
    await updates.detectUpgrade();
    await updates.detectUpgrade();
    expect(telemetry.errors.map(({ error, properties }) => [(error as Error).message, properties])).toStrictEqual([
      ["[updater] upgrade detection failed", { scope: "updater", error: "no version" }],
    ]);
  });
});

describe("automatic updates", () => {
  it("check 3 s after start and every 6 hours while on", async () => {
    vi.useFakeTimers();
    const fake = installFakeBridge();
    renderHook(() => useAutoUpdate());
    await vi.advanceTimersByTimeAsync(2_999);
    expect(fake.calls("plugin:updater|check")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(fake.calls("plugin:updater|check")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(fake.calls("plugin:updater|check")).toHaveLength(2);
    expect(fake.storeFile("settings.json")).toStrictEqual({ "app.last_launched_version": "0.3.0" });
  });

  it("switched off in the file: no check, and the upgrade is still detected", async () => {
    vi.useFakeTimers();
    const fake = installFakeBridge({ stores: { "settings.json": { autoUpdate: { enabled: false } } } });
    renderHook(() => useAutoUpdate());
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS + 3_000);
    expect(fake.calls("plugin:updater|check")).toHaveLength(0);
    expect(fake.storeFile("settings.json")).toStrictEqual({ autoUpdate: { enabled: false }, "app.last_launched_version": "0.3.0" });
  });
});
