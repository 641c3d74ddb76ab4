// The champion build view in a real browser over the fake bridge: importing into the client,
// editing runes and spells, and the routes it asks the statistics service for.
import { afterEach, describe, expect, it } from "vitest";
import type { FakeAnswer, FakeScenario } from "../fake-bridge/fake-bridge";
import { AHRI_ABILITIES, AHRI_PAGE, RUNE_TREES, SUMMONER_SPELLS, championPage } from "../fixtures/champion";
import type { Tracked } from "./entries/champion";
import { eventually, openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const AHRI_PERKS = [8112, 8139, 8140, 8135, 8226, 8210, 5008, 5008, 5011];

const CHAMP_SELECT = {
  phase: "ChampSelect",
  queueId: 420,
  gameMode: "CLASSIC",
  localCellId: 2,
  championId: 103,
  championPickIntent: 0,
  canHoverChampion: false,
  pickLockedIn: true,
  assignedPosition: "middle",
  spell1Id: 4,
  spell2Id: 14,
  enemyPicks: [],
  allyPicks: [],
  bannedChampionIds: [],
  myTeamBans: [],
  theirTeamBans: [],
  unavailableChampionIds: [],
  pickableChampionIds: null,
};

function scenario(answers: Record<string, FakeAnswer | FakeAnswer[]> = {}): FakeScenario {
  return {
    answers: {
      lcu_is_connected: { value: true },
      lolalytics_get_champion: { value: AHRI_PAGE },
      dd_get_rune_trees: { value: RUNE_TREES },
      dd_get_summoner_spells: { value: SUMMONER_SPELLS },
      dd_get_champion_abilities: { value: AHRI_ABILITIES },
      lcu_apply_rune_page: { value: { pageId: 1300, status: "created" } },
      ...answers,
    },
  };
}

async function openView(answers?: Record<string, FakeAnswer | FakeAnswer[]>, path?: string) {
  opened = await openTestPage("champion", scenario(answers), path ? { query: { path } } : {});
  await opened.page.getByRole("region", { name: "Runes and spells" }).waitFor();
  return opened;
}

const tracked = (view: OpenedPage) => view.page.evaluate(() => (window as unknown as { __PRAVIK_TRACKED__: Tracked[] }).__PRAVIK_TRACKED__);
const runePages = async (view: OpenedPage) => (await view.fake.calls("lcu_apply_rune_page")).map((call) => call.args);

async function importAndWait(view: OpenedPage, state: "ok" | "error") {
  const button = view.page.getByRole("button", { name: "Import to client" });
  // Watched inside the page on every change of the button: the look lasts a second or two, which a
  // poll from the test on a busy machine can miss.
  await view.page.evaluate((wanted) => {
    const seen = () => document.querySelector("[data-slot=import-button]")?.getAttribute("data-state") === wanted;
    const flags = window as unknown as { __importLookSeen?: Promise<void> };
    flags.__importLookSeen = new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        if (!seen()) return;
        observer.disconnect();
        resolve();
      });
      observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-state"] });
    });
  }, state);
  await button.click();
  const waited = view.page.evaluate(() => (window as unknown as { __importLookSeen?: Promise<void> }).__importLookSeen);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`the import's ${state} look did not show within 30 s`)), 30_000);
  });
  try {
    await Promise.race([waited, late]);
  } finally {
    clearTimeout(timer);
  }
  return button;
}

describe("importing into the League client", () => {
  it("sends one rune page of nine ids, keystone first, and comes back to idle", async () => {
    const view = await openView();
    const button = await importAndWait(view, "ok");
    expect(await runePages(view)).toStrictEqual([
      { args: { name: "PRAVIK — Ahri", primaryStyleId: 8100, subStyleId: 8200, selectedPerkIds: AHRI_PERKS } },
    ]);
    // Outside champion select only the rune page is written.
    expect(await view.fake.calls("lcu_set_my_spells")).toStrictEqual([]);
    await eventually(() => button.getAttribute("data-state"), (s) => s === "idle", { what: "the idle look" });

    const events = await tracked(view);
    expect(events).toContainEqual({ event: "champion.viewed", properties: { slug: "ahri", tier: null, lane: null, region: null } });
    expect(events).toContainEqual({ event: "champion.applied_to_client", properties: { championId: 103, source: "/champion" } });
    expect(await view.violations()).toStrictEqual([]);
    expect(view.errors).toStrictEqual([]);
  });

  it("shows its toast when the client has no free page", async () => {
    const view = await openView({ lcu_apply_rune_page: { value: { pageId: null, status: "nofreeslot" } } });
    const button = await importAndWait(view, "error");
    await view.page.getByText("No free rune page slot").waitFor();
    await view.page.getByText("Delete a rune page in the League client, then apply again.").waitFor();
    await eventually(() => button.getAttribute("data-state"), (s) => s === "idle", { what: "the idle look" });
    expect(await runePages(view)).toHaveLength(1);
  });

  it("fails quietly on a failed rune page: the failure is reported, no toast", async () => {
    const view = await openView({ lcu_apply_rune_page: { reject: "LCU not connected" } });
    await importAndWait(view, "error");
    const events = await tracked(view);
    expect(events).toContainEqual({ event: "$exception", properties: { message: "LCU not connected", invoke_cmd: "lcu_apply_rune_page" } });
    expect(await view.page.locator("[data-sonner-toast]").count()).toBe(0);
  });

  it("in champion select sets the spells only once the player chose some", async () => {
    const view = await openView({
      lcu_get_champ_select_snapshot: { value: CHAMP_SELECT },
      lcu_set_my_spells: { reject: "LCU PATCH /lol-champ-select/v1/session/my-selection → 500 Internal Server Error" },
    });
    await importAndWait(view, "ok");
    expect(await view.fake.calls("lcu_set_my_spells")).toStrictEqual([]);

    await view.page.getByRole("button", { name: "Choose summoner spell 2: Ignite" }).click();
    await view.page.getByRole("dialog", { name: "Choose summoner spell 2" }).getByRole("button", { name: "Teleport" }).click();
    // The choice is the build's before the import reads it.
    await view.page.getByRole("button", { name: "Choose summoner spell 2: Teleport" }).waitFor();
    await importAndWait(view, "error");
    expect((await view.fake.calls("lcu_set_my_spells")).map((call) => call.args)).toStrictEqual([{ spell1Id: 4, spell2Id: 12 }]);
    await view.page.getByText("Runes imported, but spell import failed").waitFor();
    await view.page.getByText("LCU PATCH /lol-champ-select/v1/session/my-selection → 500 Internal Server Error").waitFor();
    expect(await runePages(view)).toHaveLength(2);
  });

  it("is disabled while the build has no rune data, and missing without a client", async () => {
    const empty = championPage({ primaryRunes: { tree: { id: 0 }, keystone: { id: 0 }, runes: [] } });
    let view = await openView({ lolalytics_get_champion: { value: empty } });
    await view.page.getByText("Runes data unavailable for this role.").waitFor();
    expect(await view.page.getByRole("button", { name: "Import to client" }).isDisabled()).toBe(true);
    await view.close();

    view = await openView({ lcu_is_connected: { value: false } });
    await view.page.getByRole("button", { name: "Save" }).waitFor();
    expect(await view.page.getByRole("button", { name: "Import to client" }).count()).toBe(0);
  });
});

describe("editing the build", () => {
  it("lets a secondary rune of a third row replace the oldest pick", async () => {
    const view = await openView();
    const { page } = view;
    await page.getByRole("group", { name: "Secondary row 3" }).getByRole("button", { name: "Scorch" }).click();
    const pressed = (row: string, name: string) =>
      page.getByRole("group", { name: row }).getByRole("button", { name }).getAttribute("aria-pressed");
    expect(await pressed("Secondary row 1", "Manaflow Band")).toBe("false");
    expect(await pressed("Secondary row 2", "Transcendence")).toBe("true");
    expect(await pressed("Secondary row 3", "Scorch")).toBe("true");
    await page.getByText("Custom setup · Unsaved").waitFor();

    await importAndWait(view, "ok");
    expect((await runePages(view))[0]!.args).toMatchObject({ selectedPerkIds: [8112, 8139, 8140, 8135, 8210, 8237, 5008, 5008, 5011] });
    expect(await tracked(view)).toContainEqual({
      event: "champion.rune_picked",
      properties: { championId: 103, slot: "secondary", runeId: 8237 },
    });
  });

  it("switches the primary tree to its first runes and keeps the secondary one; neither picker offers the other's tree", async () => {
    const view = await openView();
    const { page } = view;
    const labels = (group: string, selector = "button") =>
      page.getByRole("group", { name: group }).locator(selector).evaluateAll((list) => list.map((b) => b.getAttribute("aria-label")));
    expect(await labels("Primary tree")).toStrictEqual(["Precision", "Domination", "Resolve"]);
    expect(await labels("Secondary tree")).toStrictEqual(["Precision", "Sorcery", "Resolve"]);

    await page.getByRole("group", { name: "Primary tree" }).getByRole("button", { name: "Precision" }).click();
    await page.getByRole("group", { name: "Keystones" }).getByRole("button", { name: "Press the Attack", pressed: true }).waitFor();
    const pressed = (group: string) => labels(group, "button[aria-pressed=true]");
    expect(await pressed("Primary tree")).toStrictEqual(["Precision"]);
    expect(await pressed("Primary row 1")).toStrictEqual(["Absorb Life"]);
    expect(await pressed("Secondary tree")).toStrictEqual(["Sorcery"]);
    expect(await pressed("Secondary row 1")).toStrictEqual(["Manaflow Band"]);
    expect(await pressed("Secondary row 2")).toStrictEqual(["Transcendence"]);
    expect(await labels("Secondary tree")).toStrictEqual(["Domination", "Sorcery", "Resolve"]);
    expect(await tracked(view)).toContainEqual({
      event: "champion.tree_switched",
      properties: { championId: 103, slot: "primary", from: 8100, to: 8000 },
    });
  });

  it("moves through the spell grid by keyboard and swaps a spell the other slot holds", async () => {
    const view = await openView();
    const { page } = view;
    await page.getByRole("button", { name: "Choose summoner spell 1: Flash" }).click();
    const dialog = page.getByRole("dialog", { name: "Choose summoner spell 1" });
    await dialog.getByText("Choose spell 1").waitFor();
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label"));
    // Barrier, Cleanse, Exhaust, Flash, Ghost, Heal, Ignite, Smite, Teleport: Flash is the slot's own.
    await eventually(focused, (name) => name === "Flash", { what: "the focus on the slot's spell" });
    const steps: [string, string][] = [
      ["ArrowDown", "Ignite"],
      ["ArrowDown", "Barrier"],
      ["ArrowLeft", "Teleport"],
      ["ArrowUp", "Heal"],
      ["Home", "Barrier"],
      ["End", "Teleport"],
      ["ArrowRight", "Barrier"],
    ];
    for (const [key, name] of steps) {
      await page.keyboard.press(key);
      expect(await focused()).toBe(name);
    }
    expect(await dialog.getByRole("button", { name: "Ignite" }).getAttribute("title")).toBe("Ignite — swap slots");
    await dialog.getByRole("button", { name: "Ignite" }).click();
    await page.getByRole("button", { name: "Choose summoner spell 1: Ignite" }).waitFor();
    await page.getByRole("button", { name: "Choose summoner spell 2: Flash" }).waitFor();

    await page.getByRole("button", { name: "Use recommended spells" }).click();
    await page.getByRole("button", { name: "Choose summoner spell 1: Flash" }).waitFor();
    expect(await page.getByRole("button", { name: "Use recommended spells" }).count()).toBe(0);
  });

  it("remembers the build in the settings file", async () => {
    const view = await openView();
    const { page, fake } = view;
    await page.getByRole("group", { name: "Offense shards" }).getByRole("button", { name: "Attack Speed" }).click();
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Saved" }).waitFor();
    await page.getByText("Custom setup · Saved").waitFor();
    const file = await eventually(
      () => fake.storeFile("settings.json") as Promise<{ runeOverrides?: Record<string, { selection: { shards: number[] } }> } | undefined>,
      (stored) => stored?.runeOverrides?.["103:middle"] !== undefined,
      { what: "the saved override" },
    );
    expect(file!.runeOverrides!["103:middle"]!.selection.shards).toStrictEqual([5005, 5008, 5011]);
  });
});

describe("what the view asks for", () => {
  it("asks for an ARAM build without a lane and offers no lane filter there", async () => {
    const aram = championPage({ queue: "aram", lane: "all" });
    const view = await openView({ lolalytics_get_champion: [{ value: AHRI_PAGE }, { value: aram }] });
    const { page, fake } = view;
    await page.getByRole("group", { name: "Lane" }).waitFor();
    await page.getByRole("combobox", { name: "Build mode" }).click();
    await page.getByRole("option", { name: "ARAM" }).click();
    const calls = await eventually(() => fake.calls("lolalytics_get_champion"), (c) => c.length === 2, { what: "the ARAM request" });
    expect(calls[1]!.args).toStrictEqual({ slug: "ahri", queue: "aram", tier: "emerald_plus", region: "global" });
    await eventually(() => page.getByRole("group", { name: "Lane" }).count(), (n) => n === 0, { what: "the lane filter to go" });
  });

  it("follows a matchup link with the reply's tier and region and the opponent's role", async () => {
    const view = await openView();
    const { page, fake } = view;
    await page.getByRole("link", { name: "Annie (Middle): Ahri wins 54.50% of 1,234 games" }).click();
    await eventually(() => page.getByTestId("location").textContent(), (p) => p === "/champion/annie/emerald_plus/middle/global", {
      what: "the opponent's route",
    });
    const calls = await eventually(() => fake.calls("lolalytics_get_champion"), (c) => c.length === 2, { what: "the opponent's build" });
    expect(calls[1]!.args).toStrictEqual({ slug: "annie", queue: "ranked", tier: "emerald_plus", region: "global", lane: "middle" });
  });
});

describe("the champion's figures", () => {
  // The size of the figures' text and whether the line fits the room beside the name.
  const figures = (view: OpenedPage) =>
    view.page
      .getByRole("region", { name: "Champion details" })
      .getByText("Win Rate")
      .evaluate((label) => {
        const line = label.parentElement!.parentElement!;
        return { size: parseFloat(getComputedStyle(line).fontSize), fits: line.scrollWidth <= line.parentElement!.clientWidth + 1 };
      });

  it("shrink in a narrow window, no smaller than 12 px, and grow back", async () => {
    const view = await openView();
    expect(await figures(view)).toStrictEqual({ size: 20, fits: true });
    await view.page.setViewportSize({ width: 560, height: 720 });
    const narrow = await eventually(() => figures(view), (f) => f.size < 20, { what: "smaller figures" });
    expect(narrow.size).toBeGreaterThan(12);
    await view.page.setViewportSize({ width: 320, height: 720 });
    await eventually(() => figures(view), (f) => f.size === 12, { what: "the smallest figures" });
    await view.page.setViewportSize({ width: 1080, height: 720 });
    await eventually(() => figures(view), (f) => f.size === 20 && f.fits, { what: "the figures at full size again" });
  });
});

