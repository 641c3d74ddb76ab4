// The tier list view in a real browser over the fake bridge: what it asks for, how it sorts and
// searches, where a row leads, and its failure and empty states.
import { afterEach, describe, expect, it } from "vitest";
import type { FakeScenario } from "../fake-bridge/fake-bridge";
import type { ViewsControl, ViewsRecord } from "./entries/views-record";
import { eventually, openTestPage, type OpenedPage } from "./harness";

// Each test walks several steps of the view (with the query cache's retry delays in the failure
// cases); on a loaded two-core machine that takes longer than a single page check.

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const row = (rank: number, cid: number, name: string, slug: string, tier: number, lane: string, winRate: number, games: number) => ({
  rank,
  cid,
  name,
  slug,
  tier,
  lane,
  winRate,
  winRateDelta: Math.round((winRate - 50) * 100) / 100,
  pickRate: 5.5,
  banRate: 2.25,
  games,
});

const ROWS = [
  row(1, 103, "Ahri", "ahri", 0, "middle", 52.5, 41234),
  row(2, 266, "Aatrox", "aatrox", 4, "top", 50.1, 23000),
  row(3, 62, "Wukong", "monkeyking", 7, "jungle", 53.9, 9000),
  row(4, 84, "Akali", "akali", 17, "middle", 48.7, 30500),
];

const REPLY = { champions: ROWS, totalGames: 103734, avgWinRate: 50.8123, patch: "14.23" };

async function openTierList(scenario: FakeScenario = { answers: { lolalytics_get_tierlist: { value: REPLY } } }) {
  opened = await openTestPage("views", scenario, { query: { path: "/tierlist" } });
  return opened;
}

const rowsShown = (page: OpenedPage["page"]) =>
  page.$$eval("[data-slot=tierlist-row]", (rows) => rows.map((r) => r.querySelectorAll("td")[1]?.textContent ?? ""));

const headers = (page: OpenedPage["page"]) =>
  page.$$eval("[data-slot=table-head]", (heads) => heads.map((h) => h.textContent ?? ""));

const tracked = (page: OpenedPage["page"]) =>
  page.evaluate(() => (window as unknown as { __VIEWS__: ViewsRecord }).__VIEWS__.tracked);

describe("the tier list request", () => {
  it("asks for the default rank and region with no lane, and shows the reply", async () => {
    const { page, fake } = await openTierList();
    await eventually(() => rowsShown(page), (names) => names.length === 4, { what: "the rows" });
    const calls = await fake.calls("lolalytics_get_tierlist");
    expect(calls.map((c) => c.args)).toStrictEqual([{ tier: "emerald_plus", region: "global" }]);

    expect(await headers(page)).toStrictEqual(["#▲", "Champion", "Tier", "Lane", "Win %", "Δ", "Pick %", "Ban %", "Games"]);
    expect(await page.locator("[data-slot=table-caption]").textContent()).toBe("103,734 games · avg win rate 50.81%");
    const first = page.locator("[data-slot=tierlist-row]").first();
    const cells = await first.locator("td").allTextContents();
    expect(cells).toStrictEqual(["1", "Ahri", "S+", "", "52.50%", "+2.50", "5.50%", "2.25%", "41,234"]);
    expect(await first.locator("td").nth(2).getAttribute("class")).toContain("text-rose-400");
    expect(await first.getByRole("img", { name: "middle" }).getAttribute("title")).toBe("middle");
    expect(await opened!.violations()).toStrictEqual([]);
  });

  it("follows the default rank and region of the settings", async () => {
    const { page, fake } = await openTierList({
      answers: { lolalytics_get_tierlist: { value: REPLY } },
      stores: { "settings.json": { autoImport: { enabled: true, tier: "gold", region: "euw" } } },
    });
    await eventually(() => fake.calls("lolalytics_get_tierlist"), (calls) => calls.some((c) => c.args.tier === "gold"), {
      what: "the request with the stored defaults",
    });
    const last = (await fake.calls("lolalytics_get_tierlist")).at(-1);
    expect(last?.args).toStrictEqual({ tier: "gold", region: "euw" });
    expect(await page.getByRole("combobox", { name: "Rank" }).textContent()).toContain("Gold");
    expect(await page.getByRole("combobox", { name: "Region" }).textContent()).toContain("EUW");
  });

  it("follows a change of the settings' rank only until the player picks a rank here", async () => {
    const { page, fake } = await openTierList();
    const tiers = async () => (await fake.calls("lolalytics_get_tierlist")).map((c) => `${String(c.args.tier)}/${String(c.args.region)}`);
    const settings = (patch: Record<string, string>) =>
      page.evaluate((p) => (window as unknown as { __VIEWS_CONTROL__: ViewsControl }).__VIEWS_CONTROL__.updateAutoImport(p), patch);
    await eventually(tiers, (t) => t.length === 1, { what: "the first request" });

    await settings({ tier: "gold" });
    await eventually(tiers, (t) => t.at(-1) === "gold/global", { what: "the settings' new rank" });
    await page.getByRole("combobox", { name: "Rank" }).click();
    await page.getByRole("option", { name: "Diamond" }).click();
    await eventually(tiers, (t) => t.at(-1) === "diamond/global", { what: "the player's rank" });

    // The region was never picked here, so it still follows; the rank no longer does.
    await settings({ tier: "silver", region: "kr" });
    await eventually(tiers, (t) => t.at(-1) === "diamond/kr", { what: "the settings' new region" });
    expect(await tiers()).toStrictEqual(["emerald_plus/global", "gold/global", "diamond/global", "diamond/kr"]);
    expect(await page.getByRole("combobox", { name: "Rank" }).textContent()).toContain("Diamond");
  });

  it("sends the utility lane as support, reports the choice and drops the Lane column", async () => {
    const { page, fake } = await openTierList();
    await eventually(() => rowsShown(page), (names) => names.length === 4, { what: "the rows" });
    await page.getByRole("button", { name: "Utility" }).click();
    const calls = await eventually(() => fake.calls("lolalytics_get_tierlist"), (c) => c.length === 2, { what: "the lane request" });
    expect(calls[1]!.args).toStrictEqual({ tier: "emerald_plus", region: "global", lane: "support" });
    await eventually(() => headers(page), (h) => h.length === 8, { what: "the columns without Lane" });
    expect(await headers(page)).not.toContain("Lane");

    await page.getByRole("combobox", { name: "Rank" }).click();
    await page.getByRole("option", { name: "Diamond" }).click();
    const third = await eventually(() => fake.calls("lolalytics_get_tierlist"), (c) => c.length === 3, { what: "the rank request" });
    expect(third[2]!.args).toStrictEqual({ tier: "diamond", region: "global", lane: "support" });

    expect(await tracked(page)).toStrictEqual([
      { event: "tierlist.filter_changed", properties: { dimension: "position", value: "utility" } },
      { event: "tierlist.filter_changed", properties: { dimension: "rank", value: "diamond" } },
    ]);
  });
});

describe("sorting and searching", () => {
  it("sorts a figure best first, then flips; names start from A", async () => {
    const { page } = await openTierList();
    await eventually(() => rowsShown(page), (names) => names.length === 4, { what: "the rows" });
    expect(await rowsShown(page)).toStrictEqual(["Ahri", "Aatrox", "Wukong", "Akali"]);

    await page.getByRole("button", { name: "Win %" }).click();
    expect(await rowsShown(page)).toStrictEqual(["Wukong", "Ahri", "Aatrox", "Akali"]);
    expect(await page.getByRole("columnheader", { name: /Win %/ }).getAttribute("aria-sort")).toBe("descending");
    await page.getByRole("button", { name: "Win %" }).click();
    expect(await rowsShown(page)).toStrictEqual(["Akali", "Aatrox", "Ahri", "Wukong"]);

    await page.getByRole("button", { name: "Champion" }).click();
    expect(await rowsShown(page)).toStrictEqual(["Aatrox", "Ahri", "Akali", "Wukong"]);
    expect(await headers(page)).toContain("Champion▲");
  });

  it("matches name or slug in any case, ignores blanks, and offers to clear a search that finds nothing", async () => {
    const { page } = await openTierList();
    await eventually(() => rowsShown(page), (names) => names.length === 4, { what: "the rows" });
    const search = page.getByRole("searchbox", { name: "Search champion" });

    await search.fill("  AH ");
    expect(await rowsShown(page)).toStrictEqual(["Ahri"]);
    await search.fill("MONKEY");
    expect(await rowsShown(page)).toStrictEqual(["Wukong"]);
    await search.fill("   ");
    expect(await rowsShown(page)).toHaveLength(4);

    await search.fill("  zed ");
    await page.getByText("No champions match your filters").waitFor();
    expect(await page.getByText("No results for “zed”. Try a different name or clear the search.").count()).toBe(1);
    expect(await page.locator("[data-slot=table-body] td").first().getAttribute("colspan")).toBe("9");
    await page.getByRole("button", { name: "Clear search" }).click();
    expect(await rowsShown(page)).toHaveLength(4);
    expect(await search.inputValue()).toBe("");
    expect(await tracked(page)).toStrictEqual([]);
  });

  it("says so when the reply has no rows, without a clear button", async () => {
    const { page } = await openTierList({ answers: { lolalytics_get_tierlist: { value: { champions: [] } } } });
    await page.getByText("No champions match your filters").waitFor();
    expect(await page.getByText("Try a different rank, region, or position.").count()).toBe(1);
    expect(await page.getByRole("button", { name: "Clear search" }).count()).toBe(0);
    expect(await page.locator("[data-slot=table-caption]").count()).toBe(0);
  });
});

describe("a row", () => {
  it("opens the champion at the row's lane with the view's rank and region", async () => {
    const { page } = await openTierList();
    await page.getByRole("combobox", { name: "Region" }).click();
    await page.getByRole("option", { name: "KR" }).click();
    await page.locator("[data-slot=tierlist-row]", { hasText: "Wukong" }).click();
    await eventually(() => page.getByTestId("location").textContent(), (path) => path === "/champion/monkeyking/emerald_plus/jungle/kr", {
      what: "the champion route",
    });
  });
});

describe("a failed request", () => {
  it("shows the error across the table, and Retry asks again", async () => {
    const { page, fake } = await openTierList({
      answers: {
        lolalytics_get_tierlist: [
          { reject: "statistics service answered 503" },
          { reject: "statistics service answered 503" },
          { value: REPLY },
        ],
      },
    });
    await page.getByText("Couldn't load tierlist").waitFor({ timeout: 15_000 });
    expect(await page.getByText("statistics service answered 503").count()).toBe(1);
    expect(await page.locator("[data-slot=table-body] td").first().getAttribute("colspan")).toBe("9");
    expect(await page.getByText("No champions match your filters").count()).toBe(0);
    // The query cache's one retry, then the error.
    expect(await fake.calls("lolalytics_get_tierlist")).toHaveLength(2);

    await page.getByRole("button", { name: "Retry" }).click();
    await eventually(() => rowsShown(page), (names) => names.length === 4, { what: "the rows after Retry" });
    expect(await fake.calls("lolalytics_get_tierlist")).toHaveLength(3);
  });
});
