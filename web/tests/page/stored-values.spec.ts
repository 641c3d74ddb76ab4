// The real page over store files whose values are valid JSON but not what the page writes: every
// view still renders, with the defaults where a value does not fit, and the files stay as they were.
import { afterEach, describe, expect, it } from "vitest";
import { IDLE_SNAPSHOT } from "../../bridge/snapshot";
import { AHRI_ABILITIES, AHRI_PAGE, RUNE_TREES, SUMMONER_SPELLS } from "../fixtures/champion";
import { openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const ANSWERS = {
  lolalytics_list_champions: { value: [{ id: 103, name: "Ahri", slug: "ahri" }] },
  lolalytics_get_champion: { value: AHRI_PAGE },
  dd_get_rune_trees: { value: RUNE_TREES },
  dd_get_summoner_spells: { value: SUMMONER_SPELLS },
  dd_get_champion_abilities: { value: AHRI_ABILITIES },
};

const IN_GAME = {
  ...IDLE_SNAPSHOT,
  phase: "InProgress",
  queueId: 420,
  gameMode: "CLASSIC",
  localCellId: 2,
  championId: 103,
  pickLockedIn: true,
  assignedPosition: "middle",
  spell1Id: 4,
  spell2Id: 14,
};

const account = (puuid: string, gameName: string) => ({
  puuid,
  gameName,
  tagLine: "EUW",
  region: "EUW1",
  profileIconId: 7,
  summonerLevel: 30,
  lastSeenAt: 1,
});

const recent = (gameName: string) => ({ gameName, tagLine: "EUW", region: "EUW1", profileIconId: 7, timestamp: 1 });

interface Row {
  settings?: Record<string, unknown>;
  accounts?: Record<string, unknown>;
  // The switches of the settings view, by label.
  switches?: Record<string, boolean>;
  recents?: string[];
  accountShown?: string;
}

const SWITCHES_AT_DEFAULTS = {
  "Enable auto-import": true,
  "Show build while hovering": false,
  "Only favorable matchups in my pool": false,
  "Check for updates automatically": true,
  "Send anonymous usage and crash reports": true,
};

const ROWS: [string, Row][] = [
  [
    "preferences of other types",
    {
      settings: {
        autoImport: { enabled: 0, tier: { gold: true }, region: 5 },
        autoUpdate: { enabled: "" },
        telemetry: { enabled: null },
        champSelect: { showHoverBuild: 1 },
        pickSuggestions: { favorableOnly: "no" },
        debug: { lcu: "on" },
      },
      switches: SWITCHES_AT_DEFAULTS,
    },
  ],
  [
    "recent searches of other shapes",
    {
      settings: {
        recentSearches: [
          { ...recent("Odd Region"), region: { euw: true } },
          recent("Blue Fox"),
          { ...recent("Text Icon"), profileIconId: "7" },
          { gameName: "No Tag" },
          "Quiet Tide#NA1",
        ],
      },
      recents: ["Blue Fox"],
    },
  ],
  [
    "rune overrides of other shapes",
    {
      settings: {
        runeOverrides: {
          "103:middle": {
            selection: { primaryStyleId: 8100, keystone: 8112, primaryRunes: 5, subStyleId: 8200, secondaryRunes: "x", shards: null },
            savedAt: 1,
          },
        },
      },
    },
  ],
  [
    "saved accounts of other shapes",
    {
      accounts: {
        accounts: [{ ...account("p1", "Blue Fox"), region: 5 }, { ...account("p2", "Odd"), tagLine: ["EUW"] }, account("p3", "Quiet Tide")],
        currentPuuid: "p1",
      },
      accountShown: "Quiet Tide",
    },
  ],
];

describe("hostile but valid stored values", () => {
  it.each(ROWS)("with %s every view renders", async (_case, row) => {
    const stores = { "settings.json": row.settings ?? {}, "accounts.json": row.accounts ?? {} };
    opened = await openTestPage("app", { answers: ANSWERS, stores: structuredClone(stores) });
    const { page, fake } = opened;
    await page.locator("[data-slot=app]").waitFor();

    // The account switcher and the home view.
    if (row.accountShown) await page.locator("[data-slot=nav-bar]").getByText(row.accountShown).first().waitFor();

    // The search list with the recent searches.
    const search = page.getByPlaceholder("Search champion or player...");
    if (row.recents) {
      await search.click();
      const options = page.getByRole("listbox").getByRole("option");
      await options.first().waitFor();
      expect((await options.allTextContents()).map((text) => text.split("#")[0])).toStrictEqual(row.recents);
      await search.press("Escape");
    }

    // The settings view.
    await page.getByRole("link", { name: "Settings" }).click();
    await page.locator("[data-view=settings]").waitFor();
    for (const [label, on] of Object.entries(row.switches ?? {})) {
      expect(await page.getByRole("switch", { name: label }).getAttribute("aria-checked"), label).toBe(String(on));
    }
    if (row.switches) {
      expect(await page.getByRole("combobox", { name: "Rank" }).textContent()).toContain("Emerald+");
      expect(await page.getByRole("combobox", { name: "Region" }).textContent()).toContain("Global");
    }

    // The champion build view with its rune editor.
    await search.fill("Ahri");
    await page.getByRole("option").filter({ hasText: /^Ahri$/ }).click();
    await page.getByRole("region", { name: "Runes and spells" }).waitFor();
    await page.getByRole("button", { name: "Electrocute", pressed: true }).waitFor();

    // The champ-select view, which the page opens by itself in a live phase.
    await fake.emit("champ-select:update", IN_GAME);
    await page.locator("[data-view=champ-select] [aria-label='Champion build']").waitFor();
    await page.locator("[data-view=champ-select]").getByRole("button", { name: "Electrocute", pressed: true }).waitFor();

    expect(await page.getByText("Something broke.").count()).toBe(0);
    expect(await fake.storeFile("accounts.json")).toStrictEqual(stores["accounts.json"]);
    // The install id and the launched version are the page's own keys.
    const { "telemetry.install_id": _id, "app.last_launched_version": _version, ...settings } = (await fake.storeFile(
      "settings.json",
    )) as Record<string, unknown>;
    expect(settings).toStrictEqual(stores["settings.json"]);
    expect(opened.errors).toStrictEqual([]);
  });
});
