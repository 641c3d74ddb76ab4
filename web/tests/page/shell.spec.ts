// The page's frame over the fake bridge: the search, the automatic navigation, the history and
// refresh buttons, the saved accounts, the settings view, the title bar and the reserved keys.
import { afterEach, describe, expect, it } from "vitest";
import { IDLE_SNAPSHOT } from "../../bridge/snapshot";
import type { FakeScenario } from "../fake-bridge/fake-bridge";
import { eventually, openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

async function open(scenario: FakeScenario = {}, options: { analytics?: boolean } = {}) {
  opened = await openTestPage("app", scenario, options);
  await opened.page.locator("[data-view]").first().waitFor();
  // The splash lets every press through; waiting for it keeps screenshots of failures readable.
  await opened.page.locator("[data-splash-root]").waitFor({ state: "detached" });
  return opened;
}

const view = (page: OpenedPage["page"]) => page.locator("[data-view]").getAttribute("data-view");
const phase = (name: string) => ({ ...IDLE_SNAPSHOT, phase: name });

const FOUND = { puuid: "p-blue", gameName: "Blue Fox", tagLine: "EUW#1", summonerLevel: 30, profileIconId: 7, region: "EUW1" };

describe("the player search", () => {
  it("trims and splits a Riot ID, looks it up and opens the profile with the ID percent-encoded", async () => {
    const { page, fake } = await open({ answers: { api_find_summoner: { value: FOUND } } });
    const input = page.getByRole("combobox");
    await input.fill("  Blue Fox  #  EUW#1 ");
    const summoner = page.getByRole("option").last();
    expect(await summoner.textContent()).toBe("Search Blue Fox#EUW#1");
    await input.press("Enter");

    await page.locator("[data-view=profile]").waitFor();
    const profile = page.locator("[data-view=profile]");
    expect([await profile.getAttribute("data-region"), await profile.getAttribute("data-game-name"), await profile.getAttribute("data-tag-line")]).toStrictEqual(
      ["EUW1", "Blue Fox", "EUW#1"],
    );
    expect((await fake.calls("api_find_summoner")).map((call) => call.args)).toStrictEqual([{ gameName: "Blue Fox", tagLine: "EUW#1" }]);
    expect(await input.inputValue()).toBe("");
    const settings = await eventually(
      () => fake.storeFile("settings.json") as Promise<{ recentSearches?: unknown[] } | undefined>,
      (file) => (file?.recentSearches?.length ?? 0) === 1,
      { what: "the recent search" },
    );
    expect(settings?.recentSearches).toStrictEqual([
      { gameName: "Blue Fox", tagLine: "EUW#1", region: "EUW1", profileIconId: 7, timestamp: expect.any(Number) },
    ]);
  });

  it("shows a failed lookup's text and opens a recent search without a lookup", async () => {
    const recent = { gameName: "Red Cat", tagLine: "NA1", region: "NA1", profileIconId: 3, timestamp: 1 };
    const { page, fake } = await open({
      answers: { api_find_summoner: { reject: "Summoner not found on any region" } },
      stores: { "settings.json": { recentSearches: [recent] } },
    });
    const input = page.getByRole("combobox");
    await input.fill("Nobody#EUW");
    await input.press("Enter");
    expect(await page.locator("[data-slot=search-error]").textContent()).toBe("Summoner not found on any region");

    await input.fill("");
    await page.getByRole("option", { name: /Red Cat/ }).click();
    await page.locator("[data-view=profile][data-game-name='Red Cat']").waitFor();
    expect(await fake.calls("api_find_summoner")).toHaveLength(1);
  });
});

describe("the navigation", () => {
  it("moves to champion select for a live phase and back by replace when it ends", async () => {
    const { page, fake } = await open();
    await page.getByRole("link", { name: "Tier List" }).click();
    await page.locator("[data-view=tierlist]").waitFor();
    const back = page.getByRole("button", { name: "Back" });
    expect(await back.isEnabled()).toBe(true);
    expect(await page.getByRole("button", { name: "Forward" }).isEnabled()).toBe(false);

    await fake.emit("champ-select:update", phase("ChampSelect"));
    await page.locator("[data-view=champ-select]").waitFor();
    await page.getByRole("link", { name: "Open Champ Select" }).waitFor();
    for (const next of ["GameStart", "InProgress"]) await fake.emit("champ-select:update", phase(next));
    await page.getByRole("link", { name: "Open In Game" }).waitFor();
    expect(await view(page)).toBe("champ-select");

    await fake.emit("champ-select:update", IDLE_SNAPSHOT);
    await page.locator("[data-view=tierlist]").waitFor();
    expect(await page.locator("[data-slot=live-status]").textContent()).toBe("Not in game");
    // The champion-select entry was replaced: one step back is the tier list again.
    await back.click();
    await page.getByRole("button", { name: "Forward" }).and(page.locator(":enabled")).waitFor();
    expect(await view(page)).toBe("tierlist");
    await back.click();
    await page.locator("[data-view=home]").waitFor();
    expect(await back.isEnabled()).toBe(false);
  });

  it("opens a new view at its top, and back and forward where the player left each", async () => {
    const champions = Array.from({ length: 80 }, (_, i) => ({
      rank: i + 1,
      cid: i + 1,
      name: `Champion ${i + 1}`,
      slug: `champion${i + 1}`,
      tier: 3,
      lane: "top",
      winRate: 50,
      winRateDelta: 0,
      pickRate: 1,
      banRate: 1,
      games: 1000,
    }));
    const { page } = await open({ answers: { lolalytics_get_tierlist: { value: { champions } } } });
    const scrolled = () => page.locator("[data-scroll-root]").evaluate((root) => root.scrollTop);
    await page.getByRole("link", { name: "Tier List" }).click();
    await page.locator("[data-slot=tierlist-row]").nth(79).waitFor();
    const bottom = await page.locator("[data-scroll-root]").evaluate((root) => {
      root.scrollTop = root.scrollHeight;
      return root.scrollTop;
    });
    expect(bottom).toBeGreaterThan(1000);
    // The scroll events that remember the position arrive with the next frame.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

    // A click as the page gets it: the pointer's own way there would scroll the sticky bar into view.
    await page.getByRole("link", { name: "Settings" }).dispatchEvent("click");
    await page.locator("[data-view=settings]").waitFor();
    expect(await page.locator("[data-scroll-root]").evaluate((root) => root.scrollHeight > root.clientHeight)).toBe(true);
    expect(await scrolled()).toBe(0);

    await page.getByRole("button", { name: "Back" }).click();
    await page.locator("[data-view=tierlist]").waitFor();
    expect(await scrolled()).toBe(bottom);
    await page.getByRole("button", { name: "Forward" }).click();
    await page.locator("[data-view=settings]").waitFor();
    expect(await scrolled()).toBe(0);
  });

  it("refresh keeps the route and asks the view's commands again", async () => {
    const { page, fake } = await open({ answers: { dd_get_version: { value: "14.23.1" } } });
    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByText("14.23", { exact: true }).waitFor();
    expect(await fake.calls("dd_get_version")).toHaveLength(1);
    await page.getByRole("button", { name: "Refresh" }).click();
    await eventually(() => fake.calls("dd_get_version"), (calls) => calls.length === 2, { what: "the second read" });
    await page.getByText("14.23", { exact: true }).waitFor();
    expect(await view(page)).toBe("settings");
    expect(await page.getByRole("button", { name: "Back" }).isEnabled()).toBe(true);
  });
});

const CLIENT = { puuid: "p-live", gameName: "Live One", tagLine: "EUW", summonerLevel: 120, profileIconId: 9 };

describe("the saved accounts", () => {
  it("save the account logged into the client to accounts.json and show it as current", async () => {
    const { page, fake } = await open({
      answers: {
        lcu_is_connected: { value: true },
        lcu_get_current_summoner: { value: CLIENT },
        lcu_get_platform_id: { value: "EUW1" },
      },
      stores: { "accounts.json": { note: "kept" } },
    });
    const file = (await eventually(
      () => fake.storeFile("accounts.json") as Promise<Record<string, unknown>>,
      (stored) => stored.currentPuuid === CLIENT.puuid,
      { what: "the saved account" },
    )) as { accounts: Record<string, unknown>[] };
    expect(file).toStrictEqual({
      note: "kept",
      accounts: [{ ...CLIENT, region: "EUW1", lastSeenAt: expect.any(Number) }],
      currentPuuid: CLIENT.puuid,
    });
    expect(Object.keys(file.accounts[0]!)).toStrictEqual(["puuid", "gameName", "tagLine", "region", "profileIconId", "summonerLevel", "lastSeenAt"]);
    const chip = page.locator("[data-slot=account-chip]");
    await chip.and(page.locator("[data-live=true]")).waitFor();
    await fake.emit("lcu-status", false);
    await chip.and(page.locator("[data-live=false]")).waitFor();
  });

  it("list the current account first, without a remove button, and open a profile with its ID encoded", async () => {
    const account = (puuid: string, gameName: string, lastSeenAt: number, region = "EUW1") => ({
      puuid,
      gameName,
      tagLine: "T/1",
      region,
      profileIconId: 1,
      summonerLevel: 1,
      lastSeenAt,
    });
    const { page, fake } = await open({
      stores: {
        "accounts.json": { accounts: [account("a", "Newest", 3), account("b", "Middle", 2, "KR"), account("c", "Oldest", 1)], currentPuuid: "b" },
      },
    });
    await page.locator("[data-slot=account-switcher]").click();
    const rows = page.locator("[data-slot=account-row]");
    await rows.first().waitFor();
    expect(await rows.allTextContents()).toStrictEqual(["Middle#T/1KR", "Newest#T/1EUW", "Oldest#T/1EUW"]);
    // The region badges line up, whether the row has a remove button or not.
    const badgeEnds = await rows.locator("[data-slot=badge]").evaluateAll((badges) => badges.map((b) => b.getBoundingClientRect().right));
    expect(new Set(badgeEnds).size).toBe(1);
    await page.getByRole("button", { name: "Remove Oldest#T/1", exact: true }).click();
    expect(await rows.count()).toBe(2);
    expect(await page.getByRole("button", { name: "Remove Middle#T/1", exact: true }).count()).toBe(0);
    await rows.nth(1).click();
    await page.locator("[data-view=profile][data-game-name=Newest]").waitFor();
    expect(await page.locator("[data-view=profile]").getAttribute("data-tag-line")).toBe("T/1");
    const stored = await eventually(
      () => fake.storeFile("accounts.json") as Promise<{ currentPuuid?: string; accounts?: unknown[] }>,
      (file) => file?.currentPuuid === "a",
      { what: "the new current account" },
    );
    expect(stored.accounts).toHaveLength(2);
  });

  it("show Unknown Summoner without a saved account", async () => {
    const { page } = await open();
    await page.getByText("Unknown Summoner").waitFor();
  });
});

describe("the settings view", () => {
  it("saves every toggle and sends its event; telemetry off sends one last event and nothing after", async () => {
    const { page, fake, analytics } = await open({ stores: { "settings.json": { extra: 1 } } }, { analytics: true });
    await page.getByRole("link", { name: "Settings" }).click();
    const toggle = (name: string) => page.getByRole("switch", { name }).click();
    await toggle("Enable auto-import");
    await toggle("Check for updates automatically");
    await toggle("Show build while hovering");
    await toggle("Only favorable matchups in my pool");
    await page.getByRole("combobox", { name: "Rank" }).click();
    await page.getByRole("option", { name: "Diamond" }).click();
    await toggle("Send anonymous usage and crash reports");
    expect(await page.getByRole("switch", { name: "Send anonymous usage and crash reports" }).getAttribute("aria-checked")).toBe("false");
    // Unseen: telemetry is off. Switching it on again sends its event, after anything sent before.
    await toggle("Enable auto-import");
    await toggle("Send anonymous usage and crash reports");

    const settings = await eventually(
      () => fake.storeFile("settings.json") as Promise<Record<string, unknown>>,
      (file) => (file.autoImport as { enabled?: boolean } | undefined)?.enabled === true,
      { what: "the settings" },
    );
    expect(settings).toMatchObject({
      extra: 1,
      autoImport: { enabled: true, tier: "diamond", region: "global" },
      autoUpdate: { enabled: false },
      champSelect: { showHoverBuild: true },
      pickSuggestions: { favorableOnly: true },
      telemetry: { enabled: true },
    });
    const toggles = await eventually(
      async () => analytics.events.filter((e) => e.event.startsWith("settings.")).map((e) => [e.event, e.properties.enabled]),
      (list) => list.length >= 4,
      { what: "the toggle events" },
    );
    expect(toggles).toStrictEqual([
      ["settings.auto_import_toggled", false],
      ["settings.auto_update_toggled", false],
      ["settings.telemetry_toggled", false],
      ["settings.telemetry_toggled", true],
    ]);
    expect((await fake.calls("telemetry_set_enabled")).map((call) => call.args.enabled)).toStrictEqual([true, false, true]);
  });

  it("tells of each change that cannot be saved, keeps it for the session and leaves the file as it was", async () => {
    const refused = "store settings.json cannot be saved: create a temporary file: Read-only file system";
    const before = { extra: 1, autoImport: { enabled: true, tier: "gold", region: "euw" } };
    const { page, fake } = await open({ stores: { "settings.json": before }, refusingStores: { "settings.json": refused } });
    // Every toast that appears, even one gone again before it is looked for.
    await page.evaluate(() => {
      const shown: string[] = [];
      Object.assign(window, { __toastsShown: shown });
      new MutationObserver((changes) => {
        for (const change of changes) {
          for (const node of change.addedNodes) {
            if (!(node instanceof HTMLElement)) continue;
            const toasts = node.matches("[data-sonner-toast]") ? [node] : [...node.querySelectorAll("[data-sonner-toast]")];
            for (const toast of toasts) shown.push(toast.textContent ?? "");
          }
        }
      }).observe(document.body, { childList: true, subtree: true });
    });
    const shown = () => page.evaluate(() => (window as unknown as { __toastsShown: string[] }).__toastsShown);
    const toasts = (n: number) => eventually(shown, (list) => list.length >= n, { what: `${n} toasts` });
    const checked = (name: string) => page.getByRole("switch", { name }).getAttribute("aria-checked");

    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByRole("switch", { name: "Enable auto-import" }).click();
    await toasts(1);
    await page.getByRole("switch", { name: "Show build while hovering" }).click();
    await toasts(2);
    const told = `Couldn't save your settings${refused} — the change holds until PRAVIK closes.`;
    expect(await shown()).toStrictEqual([told, told]);

    await page.getByRole("link", { name: "Tier List" }).click();
    await page.locator("[data-view=tierlist]").waitFor();
    await page.getByRole("link", { name: "Settings" }).click();
    expect(await checked("Enable auto-import")).toBe("false");
    expect(await checked("Show build while hovering")).toBe("true");
    expect(await fake.storeFile("settings.json")).toStrictEqual(before);
    expect(await shown()).toHaveLength(2);
  });

  it("with telemetry off from the start sends nothing until it is switched on", async () => {
    const { page, analytics } = await open({ stores: { "settings.json": { telemetry: { enabled: false } } } }, { analytics: true });
    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByRole("switch", { name: "Send anonymous usage and crash reports" }).click();
    const events = await eventually(
      async () => analytics.events.map((e) => e.event),
      (names) => names.includes("settings.telemetry_toggled"),
      { what: "the first event" },
    );
    // What was reported while off never went out, not even the start and the first page views.
    expect(events[0]).toBe("settings.telemetry_toggled");
    expect(events.filter((name) => name === "app.launched" || name === "$pageview")).toStrictEqual([]);
  });

  it("checks for updates by hand, with the button disabled while it runs", async () => {
    const { page, fake } = await open({ answers: { "plugin:updater|check": [{ value: null }, { deferred: true }] } });
    // The automatic check 3 s after start answers first.
    await eventually(() => fake.calls("plugin:updater|check"), (calls) => calls.length === 1, { what: "the automatic check" });
    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByRole("button", { name: "Check", exact: true }).click();
    const checking = page.getByRole("button", { name: "Checking…" });
    expect(await checking.isDisabled()).toBe(true);
    const [pending] = await fake.pending("plugin:updater|check");
    await fake.settle(pending!.id, { value: null });
    await page.getByText("You're on the latest version.").waitFor();
    expect(await page.getByRole("button", { name: "Check", exact: true }).isEnabled()).toBe(true);
  });
});

describe("an update check by hand", () => {
  it("while the automatic check runs, waits for it and shows its outcome", async () => {
    const { page, fake } = await open({ answers: { "plugin:updater|check": { deferred: true } } });
    await page.getByRole("link", { name: "Settings" }).click();
    const [automatic] = await eventually(() => fake.pending("plugin:updater|check"), (p) => p.length === 1, { what: "the automatic check" });
    await page.getByRole("button", { name: "Check", exact: true }).click();
    await page.getByRole("button", { name: "Checking…" }).waitFor();
    await fake.settle(automatic!.id, { value: null });
    await page.getByText("You're on the latest version.").waitFor();
    expect(await page.getByRole("button", { name: "Check", exact: true }).isEnabled()).toBe(true);
    expect(await fake.calls("plugin:updater|check")).toHaveLength(1);
  });

  it("starts one install and one restart when Install & restart is pressed twice", async () => {
    const offer = { rid: 4, version: "0.4.0", currentVersion: "0.3.0", body: "Faster start.", date: null };
    const { page, fake } = await open({ update: offer, answers: { "plugin:updater|download_and_install": { deferred: true } } });
    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByRole("button", { name: "Check", exact: true }).click();
    await page.getByText("Update available — v0.4.0").waitFor();
    const install = page.getByRole("button", { name: "Install & restart" });
    await install.focus();
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    const [download] = await eventually(() => fake.pending("plugin:updater|download_and_install"), (p) => p.length > 0, { what: "the download" });
    await fake.settle(download!.id, { value: null });
    await eventually(() => fake.calls("plugin:process|restart"), (c) => c.length > 0, { what: "the restart" });
    await page.getByText("Update installed — restarting.").waitFor();
    expect(await fake.calls("plugin:updater|download_and_install")).toHaveLength(1);
    expect(await fake.calls("plugin:process|restart")).toHaveLength(1);
  });
});

describe("the title bar and the keys", () => {
  it("drives the window: its buttons, and dragging from its bare surface only", async () => {
    const { page, fake } = await open();
    await page.getByRole("button", { name: "Minimize" }).click();
    await page.getByRole("button", { name: "Maximize" }).click();
    await page.getByRole("button", { name: "Close" }).click();
    const bar = page.locator("[data-slot=title-bar]");
    const box = (await bar.boundingBox())!;
    await page.mouse.move(box.x + box.width * 0.75, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.up();
    await page.getByRole("combobox").click();
    const names = (await fake.calls()).map((call) => call.name).filter((name) => name.startsWith("plugin:window"));
    expect(names).toStrictEqual(["plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|close", "plugin:window|start_dragging"]);
  });

  it("cancels the browser's keys and context menu, and lets the others through", async () => {
    const { page } = await open();
    await page.evaluate(() => {
      const seen: [string, boolean][] = [];
      (window as { __keys?: typeof seen }).__keys = seen;
      window.addEventListener("keydown", (e) => seen.push([e.key, e.defaultPrevented]));
      window.addEventListener("contextmenu", (e) => seen.push(["contextmenu", e.defaultPrevented]));
    });
    for (const key of ["F5", "Shift+F5", "F12", "Control+r", "Meta+Shift+R", "Control+f", "Meta+p", "Control+c", "Meta+a"]) {
      await page.keyboard.press(key);
    }
    await page.mouse.click(500, 400, { button: "right" });
    const seen = await page.evaluate(() => (window as { __keys?: [string, boolean][] }).__keys);
    expect(seen!.filter(([key]) => !["Shift", "Control", "Meta"].includes(key))).toStrictEqual([
      ["F5", true],
      ["F5", true],
      ["F12", true],
      ["r", true],
      ["R", true],
      ["f", true],
      ["p", true],
      ["c", false],
      ["a", false],
      ["contextmenu", true],
    ]);
  });
});
