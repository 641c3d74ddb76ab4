// Page telemetry and the update flow in the real page over the fake bridge, with the analytics
// host answered by the test.
import { afterEach, describe, expect, it } from "vitest";
import { eventually, openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("page telemetry", () => {
  it("starts with a new install id, hands it over first and sends every event under it", async () => {
    opened = await openTestPage("app", { stores: { "settings.json": { kept: [1, 2] } } }, { analytics: true });
    const { fake, analytics } = opened;
    const events = await eventually(
      async () => analytics.events.map((e) => e.event),
      (names) => names.includes("app.launched") && names.includes("$pageview"),
      { what: "the first events" },
    );
    const file = (await fake.storeFile("settings.json")) as Record<string, unknown>;
    const id = file["telemetry.install_id"] as string;
    expect(id).toMatch(UUID);
    expect(file.kept).toStrictEqual([1, 2]);

    const calls = (await fake.calls()).map((call) => call.name);
    const at = (name: string) => calls.indexOf(name);
    expect(at("plugin:store|save")).toBeLessThan(at("telemetry_set_install_id"));
    expect(at("telemetry_set_install_id")).toBeLessThan(at("telemetry_set_enabled"));
    expect(at("telemetry_set_enabled")).toBeLessThan(at("plugin:app|version"));
    expect((await fake.calls("telemetry_set_install_id"))[0]!.args).toStrictEqual({ id });

    expect(events).toContain("app.launched");
    for (const event of analytics.events) {
      expect(event.distinct_id ?? event.properties.distinct_id).toBe(id);
      expect(event.properties).toMatchObject({ source: "desktop.frontend", app_version: "0.3.0", os: "linux", os_arch: "x86_64" });
    }
    const pageview = analytics.events.find((e) => e.event === "$pageview")!;
    expect(pageview.properties).toMatchObject({ $current_url: "app://desktop/", page: "home", pathname: "/" });
    // Only events go to the host: no code, no feature flags.
    expect(new Set(analytics.requests.map((request) => request.split(" ")[0]))).toStrictEqual(new Set(["POST"]));
    expect(await opened.violations()).toStrictEqual([]);
    expect(opened.errors).toStrictEqual([]);
  });

  it("reports an unhandled rejection scrubbed", async () => {
    opened = await openTestPage("app", {}, { analytics: true });
    const { page, analytics } = opened;
    await eventually(async () => analytics.events.some((e) => e.event === "app.launched"), Boolean, { what: "the start" });
    await page.evaluate(() => {
      void Promise.reject(new Error("lookup failed: Blue Fox#EUW from 192.168.1.20"));
    });
    const exception = await eventually(
      async () => analytics.events.find((e) => e.event === "$exception" && e.properties.source_handler === "unhandledrejection"),
      (found) => found !== undefined,
      { what: "the exception" },
    );
    const [entry] = exception!.properties.$exception_list as { type: string; value: string }[];
    expect(entry).toMatchObject({ type: "Error", value: "lookup failed: <name>#<tag> from <ip>" });
    expect(JSON.stringify(exception)).not.toContain("Blue Fox");
  });
});

describe("failed player commands", () => {
  const NAME = "Blue Fox";
  const TAG = "QZT7";
  const PUUID = "pX7-blue_fox-9";
  const spellings = (value: string) => [value, encodeURIComponent(value), value.replaceAll(" ", "+"), encodeURIComponent(encodeURIComponent(value))];
  // A transport failure names the URL the native side built for the command.
  const sending = (path: string) => `error sending request for url (https://proxy.pravik.test${path}): connect timed out after 10000 ms`;
  const ACCOUNT = { puuid: PUUID, gameName: NAME, tagLine: TAG, region: "EUW1", profileIconId: 7, summonerLevel: 30, lastSeenAt: 1 };
  const stores = { "accounts.json": { accounts: [ACCOUNT], currentPuuid: PUUID } };

  // The messages of the exceptions sent for the player commands' failures.
  async function exceptionsSent(count: number) {
    const messages = () =>
      opened!.analytics.events
        .filter((e) => e.event === "$exception")
        .map((e) => (e.properties.$exception_list as { value: string }[])[0]!.value)
        .filter((message) => message.startsWith("error sending request"));
    const sent = await eventually(async () => messages(), (found) => found.length >= count, { what: `${count} exceptions` });
    // Nothing the page sent, exceptions or other events, names the player in any spelling (the
    // analytics client's own random ids left aside, which may hold any letters).
    const random = new Set(["uuid", "$insert_id", "$session_id", "$window_id", "distinct_id", "$device_id", "$pageview_id", "$prev_pageview_id", "token"]);
    const everything = JSON.stringify(opened!.analytics.events, (key, value: unknown) => (random.has(key) ? undefined : value)).toLowerCase();
    for (const spelling of [NAME, TAG, PUUID].flatMap(spellings)) expect(everything).not.toContain(spelling.toLowerCase());
    return sent;
  }

  it("are shown in full and reported without the player: the lookup and the summoner", async () => {
    const summonerFailure = sending("/v1/account/by-riot-id/Blue%20Fox/QZT7");
    const findFailure = sending("/v1/find/Blue%20Fox/QZT7");
    opened = await openTestPage(
      "app",
      { stores, answers: { api_get_summoner_by_riot_id: { reject: summonerFailure }, api_find_summoner: { reject: findFailure } } },
      { analytics: true },
    );
    const { page } = opened;
    await page.getByText(summonerFailure).waitFor();
    const search = page.getByPlaceholder("Search champion or player...");
    await search.fill("Blue Fox#QZT7");
    await search.press("Enter");
    await page.getByText(findFailure).waitFor();
    expect((await exceptionsSent(2)).sort()).toStrictEqual([
      sending("/v1/account/by-riot-id/<name>/<tag>"),
      sending("/v1/find/<name>/<tag>"),
    ]);
  });

  it("are shown in full and reported without the player: ranked entries and matches", async () => {
    const rankedFailure = sending(`/v1/league/entries/by-puuid/EUW1/${PUUID}`);
    const matchesFailure = sending(`/v1/matches/by-puuid/EUW1/${PUUID}?start=0&count=10`);
    const summoner = { puuid: PUUID, gameName: NAME, tagLine: TAG, summonerLevel: 30, profileIconId: 7 };
    opened = await openTestPage(
      "app",
      {
        stores,
        answers: {
          api_get_summoner_by_riot_id: { value: summoner },
          api_get_ranked_entries_by_puuid: { reject: rankedFailure },
          api_get_matches_by_puuid: { reject: matchesFailure },
        },
      },
      { analytics: true },
    );
    await opened.page.getByText(rankedFailure).waitFor();
    expect((await exceptionsSent(2)).sort()).toStrictEqual([
      sending("/v1/league/entries/by-puuid/EUW1/<puuid>"),
      sending("/v1/matches/by-puuid/EUW1/<puuid>?start=0&count=10"),
    ]);
  });
});

const OFFER = {
  rid: 3,
  version: "0.4.0",
  currentVersion: "0.3.0",
  body: `<img src=x onerror="window.__hit='notes'"> Faster start.`,
  date: "2024-11-20T06:00:00Z",
};

describe("the update flow", () => {
  it("announces a newer version 3 s after start, notes as text, and installs and restarts into it", async () => {
    opened = await openTestPage("app", { update: OFFER });
    const { page, fake } = opened;
    const toast = page.locator("[data-sonner-toast]").filter({ hasText: "Update available — v0.4.0" });
    await toast.waitFor({ timeout: 15_000 });
    expect(await toast.locator("[data-description]").textContent()).toBe(OFFER.body);
    expect(await toast.locator("img").count()).toBe(0);
    expect(await page.evaluate(() => (window as { __hit?: string }).__hit)).toBeUndefined();

    await toast.getByRole("button", { name: "Install & restart" }).click();
    await page.getByText("Update installed — restarting.").waitFor();
    await eventually(() => fake.pending("plugin:process|restart"), (pending) => pending.length === 1, { what: "the restart" });
    expect((await fake.calls("plugin:updater|download_and_install")).map((call) => call.args)).toStrictEqual([{ rid: 3 }]);
    expect(await opened.violations()).toStrictEqual([]);
  });

  it("shows the failure of a package that does not verify and restarts nothing", async () => {
    const failure = "download: signature does not match the update key";
    opened = await openTestPage("app", {
      update: OFFER,
      answers: { "plugin:updater|download_and_install": { reject: failure } },
    });
    const { page, fake } = opened;
    const offer = page.getByRole("button", { name: "Install & restart" });
    await offer.waitFor({ timeout: 15_000 });
    await offer.click();
    const failed = page.locator("[data-sonner-toast]").filter({ hasText: "Update failed" });
    await failed.waitFor();
    expect(await failed.locator("[data-description]").textContent()).toBe(failure);
    expect(await fake.calls("plugin:process|restart")).toStrictEqual([]);
  });
});
