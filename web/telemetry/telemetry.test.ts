import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invokeReported } from "../bridge/commands";
import { loadStore } from "../bridge/plugins/store";
import { matchesQuery } from "../bridge/queries/matches";
import { rankedQuery } from "../bridge/queries/ranked";
import { summonerQuery } from "../bridge/queries/summoner";
import { createTestQueryClient } from "../tests/query-clients";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";
import type { AnalyticsClient, AnalyticsOptions } from "./analytics";
import { createAppVersion } from "./app-version";
import { captureError, logError, setTelemetrySink, track } from "./events";
import { archOf, osOf } from "./platform";
import { pageName, pageviewProperties } from "./pageviews";
import { scrubText } from "./scrub";
import { createTelemetry, startTelemetry, type Telemetry } from "./telemetry";

const HOST = "https://analytics.pravik.test";
const KEY = `phc_${"a1".repeat(22)}`;
const LINUX_UA = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";

// A stand-in for posthog-js that records what the page asks of it; init calls `loaded` as the
// real client does.
function spyClient() {
  const sent: { event: string; properties?: Record<string, unknown> }[] = [];
  const exceptions: { error: Error; properties?: Record<string, unknown> }[] = [];
  let optedOut = false;
  const client = {
    init: vi.fn((_key: string, options: AnalyticsOptions) => options.loaded()),
    register: vi.fn(),
    capture: vi.fn((event: string, properties?: Record<string, unknown>) => {
      if (!optedOut) sent.push(properties === undefined ? { event } : { event, properties });
    }),
    captureException: vi.fn((error: unknown, properties?: Record<string, unknown>) => {
      if (!optedOut) exceptions.push({ error: error as Error, properties });
    }),
    opt_in_capturing: vi.fn(() => (optedOut = false)),
    opt_out_capturing: vi.fn(() => (optedOut = true)),
  } satisfies AnalyticsClient;
  return { client, sent, exceptions };
}

let telemetry: Telemetry | null = null;
let target: EventTarget;

function start(options: { version?: () => Promise<string>; config?: boolean } = {}) {
  const spy = spyClient();
  target = new EventTarget();
  const settingsStore = loadStore("settings.json");
  telemetry = createTelemetry({
    settingsStore: () => settingsStore,
    client: spy.client,
    config: () => (options.config === false ? { analyticsHost: null, analyticsKey: null } : { analyticsHost: HOST, analyticsKey: KEY }),
    appVersion: options.version ?? createAppVersion(),
    userAgent: () => LINUX_UA,
    target: target as unknown as Window,
  });
  setTelemetrySink(telemetry);
  const started = startTelemetry((enabled) => telemetry!.init(enabled), settingsStore);
  return { ...spy, started };
}

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  setTelemetrySink(null);
  telemetry = null;
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("the telemetry start", () => {
  it("makes and saves the install id on the first start, hands it over first, then starts the client", async () => {
    const fake = installFakeBridge();
    const { client, sent, started } = start();
    await started;

    const file = fake.storeFile("settings.json") as Record<string, string>;
    const id = file["telemetry.install_id"]!;
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const order = fake
      .calls()
      .filter((call) => !["plugin:store|load", "plugin:store|get"].includes(call.name))
      .map((call) => [call.name, call.args]);
    expect(order).toStrictEqual([
      ["plugin:store|set", { rid: 1, key: "telemetry.install_id", value: id }],
      ["plugin:store|save", { rid: 1 }],
      ["telemetry_set_install_id", { id }],
      ["telemetry_set_enabled", { enabled: true }],
      ["plugin:app|version", {}],
    ]);
    expect(client.init).toHaveBeenCalledTimes(1);
    expect(client.init.mock.calls[0]![0]).toBe(KEY);
    expect(client.init.mock.calls[0]![1]).toStrictEqual({
      api_host: HOST,
      autocapture: false,
      capture_pageview: false,
      disable_session_recording: true,
      persistence: "localStorage",
      person_profiles: "identified_only",
      bootstrap: { distinctID: id },
      disable_external_dependency_loading: true,
      advanced_disable_flags: true,
      loaded: expect.any(Function),
    });
    expect(client.register).toHaveBeenCalledWith({ source: "desktop.frontend", app_version: "0.3.0", os: "linux", os_arch: "x86_64" });
    expect(client.opt_out_capturing).not.toHaveBeenCalled();
    expect(sent).toStrictEqual([{ event: "app.launched" }]);
  });

  it("sends the stored install id on every later start and starts only once", async () => {
    const id = "0b7c2f61-3d5e-4a8b-9c1d-2e3f4a5b6c7d";
    const fake = installFakeBridge({ stores: { "settings.json": { "telemetry.install_id": id } } });
    const { client, started } = start();
    await started;
    await telemetry!.init(true);
    expect(fake.calls("telemetry_set_install_id").map((call) => call.args)).toStrictEqual([{ id }]);
    expect(fake.calls("plugin:store|save")).toStrictEqual([]);
    expect(client.init).toHaveBeenCalledTimes(1);
  });

  it("with telemetry off hands over the id and the switch, opts out, and sends nothing", async () => {
    const fake = installFakeBridge({ stores: { "settings.json": { telemetry: { enabled: false } } } });
    const { client, started } = start();
    await started;
    track("lcu.connected");
    captureError(new Error("boom"));
    expect(fake.calls("telemetry_set_install_id")).toHaveLength(1);
    expect(fake.calls("telemetry_set_enabled").map((call) => call.args)).toStrictEqual([{ enabled: false }]);
    expect(client.opt_out_capturing).toHaveBeenCalledTimes(1);
    expect(client.capture).not.toHaveBeenCalled();
    expect(client.captureException).not.toHaveBeenCalled();
  });

  it("holds what is reported while the install id is read, and drops it all before the start", async () => {
    const fake = installFakeBridge({ answers: { "plugin:store|get": { deferred: true } } });
    track("before.start");
    const { sent, started } = start();
    await vi.waitFor(() => expect(fake.pending("plugin:store|get")).toHaveLength(1));
    fake.settle(fake.pending("plugin:store|get")[0]!.id, { value: [null, false] });
    await vi.waitFor(() => expect(fake.pending("plugin:store|get")).toHaveLength(1));
    track("$pageview", { page: "home" });
    expect(sent).toStrictEqual([]);
    fake.settle(fake.pending("plugin:store|get")[0]!.id, { value: [null, false] });
    await started;
    expect(sent).toStrictEqual([{ event: "$pageview", properties: { page: "home" } }, { event: "app.launched" }]);
  });

  it("stops after the hand-over when the version is unknown; later events still go out", async () => {
    const fake = installFakeBridge();
    const { client, sent, started } = start({ version: () => Promise.reject("version unavailable") });
    await started;
    expect(console.warn).toHaveBeenCalledWith("[telemetry] init failed", "version unavailable");
    expect(fake.calls("telemetry_set_enabled")).toHaveLength(1);
    expect(client.register).not.toHaveBeenCalled();
    target.dispatchEvent(new ErrorEvent("error", { error: new Error("unseen") }));
    track("lcu.connected");
    expect(sent).toStrictEqual([{ event: "lcu.connected" }]);
    expect(client.captureException).not.toHaveBeenCalled();
  });

  it("starts no client without an analytics host, and still hands the id over", async () => {
    const fake = installFakeBridge();
    const { client, started } = start({ config: false });
    await started;
    expect(client.init).not.toHaveBeenCalled();
    expect(fake.calls("telemetry_set_install_id")).toHaveLength(1);
  });
});

describe("the telemetry switch", () => {
  it("sends one toggle event before capturing stops and none of its own when it resumes", async () => {
    const fake = installFakeBridge();
    const { client, sent, started } = start();
    await started;
    sent.length = 0;
    telemetry!.setEnabled(false);
    track("search.opened");
    telemetry!.setEnabled(true);
    track("settings.telemetry_toggled", { enabled: true });
    expect(sent).toStrictEqual([
      { event: "settings.telemetry_toggled", properties: { enabled: false } },
      { event: "settings.telemetry_toggled", properties: { enabled: true } },
    ]);
    expect(client.opt_in_capturing).toHaveBeenCalledWith({ captureEventName: false });
    await vi.waitFor(() => expect(fake.calls("telemetry_set_enabled")).toHaveLength(3));
    expect(fake.calls("telemetry_set_enabled").map((call) => call.args.enabled)).toStrictEqual([true, false, true]);
  });
});

describe("exceptions", () => {
  it.each([
    ["lookup failed: Blue Fox#EUW", "lookup failed: <name>#<tag>"],
    ["Player 'Blue Fox#EUW' not found", "Player '<name>#<tag>' not found"],
    ["lookup failed for Blue Fox#EUW: timeout", "<name>#<tag>: timeout"],
    ["error: Blue Fox#EUW1 / 192.168.1.20:2999", "error: <name>#<tag> / <ip>:2999"],
    [`match of ${"Ab3_-".repeat(15)}x and more`, "match of <puuid> and more"],
    ["LCU GET /lol-summoner/v1/current-summoner → 404", "LCU GET /lol-summoner/v1/current-summoner → 404"],
    ["short id abc#1 stays", "short id abc#1 stays"],
  ])("scrub %j", (text, scrubbed) => {
    expect(scrubText(text)).toBe(scrubbed);
  });

  it("are sent scrubbed, message and stack, with their name and their properties unchanged", async () => {
    installFakeBridge();
    const { exceptions, started } = start();
    await started;
    const error = new TypeError("no summoner: Blue Fox#EUW at 10.0.0.7");
    error.stack = "TypeError: no summoner: Blue Fox#EUW at 10.0.0.7\n    at lookup (app.js:1:2)";
    captureError(error, { invoke_cmd: "api_find_summoner", detail: "Blue Fox#EUW" });
    captureError("LCU not connected");
    logError("saved-accounts", "hydration failed", { error: "disk full" });
    expect(exceptions.map(({ error: sent, properties }) => [sent.name, sent.message, properties])).toStrictEqual([
      ["TypeError", "no summoner: <name>#<tag> at <ip>", { invoke_cmd: "api_find_summoner", detail: "Blue Fox#EUW" }],
      ["Error", "LCU not connected", undefined],
      ["Error", "[saved-accounts] hydration failed", { scope: "saved-accounts", error: "disk full" }],
    ]);
    expect(exceptions[0]!.error.stack).toBe("TypeError: no summoner: <name>#<tag> at <ip>\n    at lookup (app.js:1:2)");
    expect(console.error).toHaveBeenCalledWith("[saved-accounts]", "hydration failed", { error: "disk full" });
  });

  // The player of the failed call, and the spellings a failure text may hold of each value.
  const NAME = "Blue Fox";
  const TAG = "EUW";
  const PUUID = "pX7-blue_fox-9";
  const spellings = (value: string) => [
    value,
    encodeURIComponent(value),
    value.replaceAll(" ", "+"),
    encodeURIComponent(encodeURIComponent(value)),
  ];
  const PROXY = "https://proxy.pravik.test";
  // The URLs the native side builds for each command, in the text of a transport failure.
  const sending = (path: string) => `error sending request for url (${PROXY}${path}): connect timed out after 10000 ms`;

  it.each<[string, string, string[], (fail: string) => Promise<unknown>]>([
    [
      "api_find_summoner",
      sending("/v1/find/Blue%20Fox/EUW"),
      [NAME, TAG],
      () => invokeReported("api_find_summoner", { gameName: NAME, tagLine: TAG }),
    ],
    [
      "api_get_summoner_by_riot_id",
      sending("/v1/account/by-riot-id/Blue%20Fox/EUW"),
      [NAME, TAG],
      () => createTestQueryClient().fetchQuery({ ...summonerQuery("EUW1", NAME, TAG), retryDelay: 0 }),
    ],
    [
      "api_get_ranked_entries_by_puuid",
      sending(`/v1/league/entries/by-puuid/EUW1/${PUUID}`),
      [PUUID],
      () => createTestQueryClient().fetchQuery({ ...rankedQuery("EUW1", PUUID), retryDelay: 0 }),
    ],
    [
      "api_get_matches_by_puuid",
      sending(`/v1/matches/by-puuid/EUW1/${PUUID}?start=0&count=10&queue=420`),
      [PUUID],
      () => createTestQueryClient().fetchInfiniteQuery({ ...matchesQuery("EUW1", PUUID, 420), retryDelay: 0 }),
    ],
  ])("of %s are sent without the player in any spelling", async (command, failure, values, call) => {
    installFakeBridge({ answers: { [command]: { reject: failure } } });
    const { exceptions, started } = start();
    await started;
    await expect(call(failure)).rejects.toBe(failure);
    expect(exceptions).toHaveLength(1);
    const { message, stack } = exceptions[0]!.error;
    for (const text of [message, stack ?? ""]) {
      for (const spelling of values.flatMap(spellings)) expect(text.toLowerCase()).not.toContain(spelling.toLowerCase());
    }
    expect(message).toMatch(/^error sending request for url \(https:\/\/proxy\.pravik\.test\/v1\/.+\): connect timed out after 10000 ms$/);
  });

  it.each([
    ["a path", "/v1/find/Blue%20Fox/EUW: timeout", "/v1/find/<name>/<tag>: timeout"],
    ["lower-case escapes", "/v1/find/blue%20fox/euw", "/v1/find/<name>/<tag>"],
    ["a query", "?gameName=Blue+Fox&tagLine=EUW", "?gameName=<name>&tagLine=<tag>"],
    ["an encoded URL inside a query", "?next=%2Fv1%2Ffind%2FBlue%2520Fox%2FEUW", "?next=%2Fv1%2Ffind%2F<name>%2F<tag>"],
    ["the Riot ID as text", "Player 'Blue Fox#EUW' not found", "Player '<name>#<tag>' not found"],
    ["letters around it", "Summoner not found on EUW1 for Blue Foxes", "Summoner not found on EUW1 for Blue Foxes"],
  ])("leave out the player's name and tag in %s", async (_case, text, sent) => {
    installFakeBridge({ answers: { api_find_summoner: { reject: text } } });
    const { exceptions, started } = start();
    await started;
    await expect(invokeReported("api_find_summoner", { gameName: NAME, tagLine: TAG })).rejects.toBe(text);
    expect(exceptions[0]!.error.message).toBe(sent);
  });

  it("that nobody handles are captured by the global listeners", async () => {
    installFakeBridge();
    const { exceptions, started } = start();
    await started;
    target.dispatchEvent(new ErrorEvent("error", { error: new Error("render"), filename: "app.js", lineno: 3, colno: 9 }));
    target.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    const rejection = new Event("unhandledrejection") as Event & { reason: unknown };
    rejection.reason = "store settings.json write failed";
    target.dispatchEvent(rejection);
    expect(exceptions.map(({ error, properties }) => [error.message, properties])).toStrictEqual([
      ["render", { source_handler: "window.error", filename: "app.js", lineno: 3, colno: 9 }],
      ["Script error.", { source_handler: "window.error", filename: "", lineno: 0, colno: 0 }],
      ["store settings.json write failed", { source_handler: "unhandledrejection" }],
    ]);
  });
});

describe("the fixed properties and page views", () => {
  it.each([
    [LINUX_UA, "linux", "x86_64"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", "macos", "x86_64"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "windows", "x86_64"],
    ["Mozilla/5.0 (X11; Linux aarch64) AppleWebKit/605.1.15", "linux", "arm64"],
    ["Mozilla/5.0 (X11; FreeBSD amd64)", "unknown", "unknown"],
  ])("%s is %s on %s", (ua, os, arch) => {
    expect([osOf(ua), archOf(ua)]).toStrictEqual([os, arch]);
  });

  it.each([
    ["/", "home", "/"],
    ["/champion/ahri/emerald_plus", "champion-detail", "/champion/ahri/emerald_plus"],
    ["/tierlist", "tierlist", "/tierlist"],
    ["/tierlist/x", "unknown", "/tierlist/x"],
    ["/champ-select", "champ-select", "/champ-select"],
    ["/settings", "settings", "/settings"],
    ["/summoner-profile/euw1/Blue%20Fox/EUW", "summoner-profile", "/summoner-profile/<region>/<name>/<tag>"],
    ["/Summoner-Profile/euw1/Blue%20Fox/EUW", "unknown", "/summoner-profile/<region>/<name>/<tag>"],
  ])("%s is the page %s, sent as %s", (path, page, sent) => {
    expect(pageName(path)).toBe(page);
    expect(pageviewProperties(path)).toStrictEqual({ $current_url: `app://desktop${sent}`, page, pathname: sent });
  });
});
