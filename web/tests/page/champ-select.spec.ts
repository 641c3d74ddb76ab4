// The champ-select view in a real browser over the fake bridge, driven by "champ-select:update"
// events: the automatic import of the rune page and the spells through a whole champion select.
import { afterEach, describe, expect, it } from "vitest";
import { IDLE_SNAPSHOT } from "../../bridge/snapshot";
import type { ChampSelectSnapshot } from "../../bridge/types";
import type { FakeScenario, PendingCall } from "../fake-bridge/fake-bridge";
import { championPage } from "../fixtures/champion";
import type { Tracked } from "./entries/champion";
import { eventually, openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const AHRI = 103;
const ANNIE = 1;
const PERKS = [8112, 8139, 8140, 8135, 8226, 8210, 5008, 5008, 5011];

// A ranked draft in which the player (cell 2, middle, Flash and Ignite) may still hover.
function draft(fields: Partial<ChampSelectSnapshot> = {}): ChampSelectSnapshot {
  return {
    ...IDLE_SNAPSHOT,
    phase: "ChampSelect",
    queueId: 420,
    gameMode: "CLASSIC",
    localCellId: 2,
    canHoverChampion: true,
    assignedPosition: "middle",
    spell1Id: 4,
    spell2Id: 14,
    ...fields,
  };
}

const lockedIn = (championId: number, fields: Partial<ChampSelectSnapshot> = {}) =>
  draft({ championId, pickLockedIn: true, canHoverChampion: false, ...fields });

async function openView(snapshot: ChampSelectSnapshot, answers: FakeScenario["answers"] = {}) {
  opened = await openTestPage("champ-select", { answers: { lcu_get_champ_select_snapshot: { value: snapshot }, ...answers } });
  await opened.page.locator("[data-slot=champ-select-view]").waitFor();
  return opened;
}

const badge = (view: OpenedPage) => view.page.locator("[data-slot=import-status]");
const tracked = (view: OpenedPage) => view.page.evaluate(() => (window as unknown as { __PRAVIK_TRACKED__: Tracked[] }).__PRAVIK_TRACKED__);
// The two kinds run side by side, so their events are compared in name order.
const importEvents = async (view: OpenedPage) =>
  (await tracked(view))
    .filter((t) => t.event.startsWith("auto_import."))
    .sort((a, b) => a.event.localeCompare(b.event));

async function badgeSays(view: OpenedPage, label: string) {
  await eventually(() => badge(view).getAttribute("aria-label"), (l) => l === `Runes and summoner spells: ${label}`, {
    what: `the badge reading ${label}`,
  });
}

async function pendingCall(view: OpenedPage, name: string, accept: (call: PendingCall) => boolean = () => true) {
  const calls = await eventually(() => view.fake.pending(name), (c) => c.some(accept), { what: `a pending ${name}` });
  return calls.find(accept)!;
}

describe("the automatic import in champion select", () => {
  it("imports once after the last change, and again 500 ms after a rune edit", async () => {
    const view = await openView(draft(), { lolalytics_get_champion: { deferred: true } });
    // Hovering Ahri, then Annie, then locking Annie in, before any build has arrived.
    await view.fake.emit("champ-select:update", draft({ championPickIntent: AHRI }));
    const ahri = await pendingCall(view, "lolalytics_get_champion", (c) => c.args["slug"] === "ahri");
    await view.fake.emit("champ-select:update", draft({ championPickIntent: ANNIE }));
    await view.fake.emit("champ-select:update", lockedIn(ANNIE));
    const annie = await pendingCall(view, "lolalytics_get_champion", (c) => c.args["slug"] === "annie");
    expect(annie.args).toStrictEqual({ slug: "annie", queue: "ranked", tier: "emerald_plus", region: "global", lane: "middle" });
    await view.fake.settle(ahri.id, { value: championPage() });
    await view.fake.settle(annie.id, { value: championPage({ champion: { id: ANNIE, name: "Annie" } }) });

    await badgeSays(view, "Imported");
    expect((await view.fake.calls("lcu_apply_rune_page")).map((c) => c.args)).toStrictEqual([
      { args: { name: "PRAVIK — Annie", primaryStyleId: 8100, subStyleId: 8200, selectedPerkIds: PERKS } },
    ]);
    // The client already holds the recommended pair: the first spells import asks nothing.
    expect(await view.fake.calls("lcu_set_my_spells")).toStrictEqual([]);

    await view.page.getByRole("group", { name: "Keystones" }).getByRole("button", { name: "Dark Harvest" }).click();
    await eventually(() => view.fake.calls("lcu_apply_rune_page"), (c) => c.length === 2, { what: "the edited page" });
    await badgeSays(view, "Imported");
    const pages = await view.fake.calls("lcu_apply_rune_page");
    expect(pages[1]!.args).toMatchObject({ args: { selectedPerkIds: [8128, ...PERKS.slice(1)] } });
    expect(pages).toHaveLength(2);
    const applied = { championId: ANNIE, position: "middle", source: "auto" };
    expect(await importEvents(view)).toStrictEqual([
      { event: "auto_import.runes_applied", properties: applied },
      { event: "auto_import.runes_applied", properties: applied },
      { event: "auto_import.spells_applied", properties: applied },
    ]);
    expect(await view.violations()).toStrictEqual([]);
  });

  it("imports nothing while the build is for another lane than the player's", async () => {
    const topBuild = championPage({ lane: "top" });
    const view = await openView(lockedIn(AHRI), { lolalytics_get_champion: { value: topBuild } });
    await view.page.getByRole("region", { name: "Runes and spells" }).waitFor();
    await badgeSays(view, "Not imported");
    // Once the player's lane filter says top, the same build fits and is imported.
    await view.page.getByRole("group", { name: "Lane" }).getByRole("button", { name: "Top" }).click();
    const written = await eventually(() => view.fake.calls("lcu_apply_rune_page"), (c) => c.length > 0, { what: "a rune page" });
    const asked = (await view.fake.calls("lolalytics_get_champion")).find((c) => c.args["lane"] === "top");
    expect(asked).toBeDefined();
    expect(written.map((c) => c.seq > asked!.seq)).toStrictEqual([true]);
  });

  it("saves what is shown under its own lane while another lane's build loads", async () => {
    const view = await openView(lockedIn(AHRI));
    await badgeSays(view, "Imported");
    await view.fake.answer("lolalytics_get_champion", { deferred: true });
    await view.page.getByRole("group", { name: "Lane" }).getByRole("button", { name: "Jungle" }).click();
    const jungle = await pendingCall(view, "lolalytics_get_champion", (c) => c.args["lane"] === "jungle");
    // The middle build stays shown until the jungle one arrives; saving it keeps it for middle.
    await view.page.getByRole("button", { name: "Save", exact: true }).click();
    await view.page.getByRole("button", { name: "Saved", exact: true }).waitFor();

    const jungleBuild = championPage({
      lane: "jungle",
      primaryRunes: { tree: { id: 8000 }, keystone: { id: 8010 }, runes: [{ id: 9111 }, { id: 9104 }, { id: 8299 }] },
      secondaryRunes: { tree: { id: 8100 }, runes: [{ id: 8126 }, { id: 8137 }] },
    });
    await view.fake.settle(jungle.id, { value: jungleBuild });
    await view.page.getByRole("button", { name: "Save", exact: true }).waitFor();
    const written = await eventually(() => view.fake.calls("lcu_apply_rune_page"), (c) => c.length === 2, { what: "the jungle page" });
    expect(written[1]!.args).toMatchObject({ args: { selectedPerkIds: [8010, 9111, 9104, 8299, 8126, 8137, 5008, 5008, 5011] } });
    const file = (await view.fake.storeFile("settings.json")) as { runeOverrides: Record<string, { selection: { keystone: number } }> };
    expect(Object.keys(file.runeOverrides)).toStrictEqual(["103:middle"]);
    expect(file.runeOverrides["103:middle"]!.selection.keystone).toBe(8112);
  });

  it.each<[string, FakeScenario["answers"], Partial<ChampSelectSnapshot>, string, string, object[]]>([
    [
      "no free rune page",
      { lcu_apply_rune_page: { value: { pageId: null, status: "nofreeslot" } } },
      {},
      "No free rune page",
      "Runes: Free a rune page slot in the League client, then retry.\nSummoner spells: Imported.",
      [
        { event: "auto_import.failed", properties: { target: "runes", reason: "nofreeslot", championId: AHRI } },
        { event: "auto_import.spells_applied", properties: { championId: AHRI, position: "middle", source: "auto" } },
      ],
    ],
    [
      "a player without Flash",
      {},
      { spell1Id: 14, spell2Id: 7 },
      "Choose spells",
      "Runes: Imported.\nSummoner spells: Choose your preferred spells here, or set Flash in the client to import the recommended pair.",
      [{ event: "auto_import.runes_applied", properties: { championId: AHRI, position: "middle", source: "auto" } }],
    ],
  ])("shows %s on the badge", async (_, answers, fields, label, title, events) => {
    const view = await openView(lockedIn(AHRI, fields), answers);
    await badgeSays(view, label);
    expect(await badge(view).getAttribute("title")).toBe(title);
    expect(await view.fake.calls("lcu_set_my_spells")).toStrictEqual([]);
    await eventually(() => importEvents(view), (e) => e.length === events.length, { what: "the import events" });
    expect(await importEvents(view)).toStrictEqual(events);
  });

  it("sends nothing more once the phase leaves champion select while an import is pending", async () => {
    const view = await openView(lockedIn(AHRI), { lcu_apply_rune_page: { deferred: true } });
    const first = await pendingCall(view, "lcu_apply_rune_page");
    // Record the runes status as it changes.
    await view.page.evaluate(() => {
      const seen: string[] = [];
      Object.defineProperty(window, "__RUNES_SEEN__", { value: seen });
      const element = document.querySelector("[data-slot=import-status]")!;
      new MutationObserver(() => seen.push(element.getAttribute("data-runes") ?? "")).observe(element, {
        attributes: true,
        attributeFilter: ["data-runes"],
      });
    });
    const seen = () => view.page.evaluate(() => (window as unknown as { __RUNES_SEEN__: string[] }).__RUNES_SEEN__);
    // An edit waits behind the page in flight.
    await view.page.getByRole("group", { name: "Keystones" }).getByRole("button", { name: "Dark Harvest" }).click();
    await eventually(seen, (s) => s.join() === "idle,pending", { what: "the edited page waiting" });

    await view.fake.emit("champ-select:update", lockedIn(AHRI, { phase: "GameStart" }));
    await eventually(() => badge(view).getAttribute("data-runes"), (s) => s === "idle", { what: "the idle runes" });
    await view.fake.settle(first.id, { value: { pageId: 1300, status: "created" } });

    // Back in champion select a new generation imports the current page; the dropped result
    // left no event and the waiting page was never sent.
    await view.fake.emit("champ-select:update", lockedIn(AHRI));
    const second = await pendingCall(view, "lcu_apply_rune_page", (c) => c.id !== first.id);
    expect(second.args).toMatchObject({ args: { selectedPerkIds: [8128, ...PERKS.slice(1)] } });
    await view.fake.settle(second.id, { value: { pageId: 1300, status: "edited" } });
    await badgeSays(view, "Imported");
    expect(await view.fake.calls("lcu_apply_rune_page")).toHaveLength(2);
    expect((await importEvents(view)).filter((e) => e.event === "auto_import.runes_applied")).toHaveLength(1);
  });

  it("starts empty, shows the bans by team and imports a hovered champion's build while it stays hidden", async () => {
    const view = await openView(IDLE_SNAPSHOT);
    const { page } = view;
    await page.getByRole("heading", { name: "Choose your champion" }).waitFor();
    expect(await page.getByRole("region", { name: "Banned champions" }).count()).toBe(0);
    expect(await page.getByRole("region", { name: "Champion build" }).count()).toBe(0);
    expect(await page.locator("[data-slot=draft-analysis]").count()).toBe(0);

    // Bans the client gives no team for.
    await view.fake.emit("champ-select:update", draft({ bannedChampionIds: [1, 122] }));
    const bans = page.getByRole("region", { name: "Banned champions" });
    await bans.waitFor();
    expect(await bans.getByRole("img", { name: "No bans" }).count()).toBe(2);
    const unknown = bans.getByRole("list", { name: "Team unknown bans" });
    expect(await unknown.getByRole("img").evaluateAll((nodes) => nodes.map((n) => n.getAttribute("aria-label")))).toStrictEqual([
      "Annie banned · Team unknown",
      "Darius banned · Team unknown",
    ]);
    // The row scrolls sideways when it must, never up and down by the few pixels its icons stand out.
    const row = bans.locator("[data-slot=card-content]");
    expect(await row.evaluate((element) => ((element.scrollTop = 10), element.scrollTop))).toBe(0);

    await view.fake.emit("champ-select:update", draft({ championPickIntent: AHRI }));
    await page.getByText("Lock in to see the full build.").waitFor();
    await page.getByRole("region", { name: "Your champion preview" }).getByText("Hovering").waitFor();
    const written = await eventually(() => view.fake.calls("lcu_apply_rune_page"), (c) => c.length === 1, { what: "the hovered build" });
    expect(written[0]!.args).toMatchObject({ args: { name: "PRAVIK — Ahri" } });
    expect(await page.getByRole("region", { name: "Champion build" }).count()).toBe(0);
  });
});

// Records motion from now on: animations the page starts by script and CSS transitions and
// animations, each named by the nearest labelled element around it.
async function recordMotion(view: OpenedPage) {
  await view.page.evaluate(() => {
    const seen: string[] = [];
    Object.defineProperty(window, "__MOTION__", { value: seen, configurable: true });
    const where = (target: EventTarget | null) =>
      target instanceof Element ? (target.closest("[aria-label]")?.getAttribute("aria-label") ?? target.tagName) : "?";
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (this: Element, ...args: Parameters<Element["animate"]>) {
      seen.push(`animation in ${where(this)}`);
      return animate.apply(this, args);
    };
    for (const type of ["transitionrun", "animationstart"]) {
      document.addEventListener(type, (event) => seen.push(`${type} in ${where(event.target)}`), true);
    }
  });
  return () => view.page.evaluate(() => (window as unknown as { __MOTION__: string[] }).__MOTION__);
}

describe("a new hover in champion select", () => {
  // Matchups by opponent role, so that the preview offers the role select.
  const withRoles = (championId: number, name: string) => {
    const page = championPage({ champion: { id: championId, name } });
    const lists = { strongAgainst: page.strongAgainst, weakAgainst: page.weakAgainst };
    return { ...page, matchupsByRole: { middle: lists, top: lists } };
  };

  it("changes the preview in place and without motion; the player's fold holds, the opponent role starts afresh", async () => {
    const view = await openView(draft({ championPickIntent: AHRI }), { lolalytics_get_champion: { deferred: true } });
    const { page } = view;
    const preview = page.getByRole("region", { name: "Your champion preview" });
    const shows = (name: string) => preview.getByRole("heading", { name, exact: true }).waitFor();
    // Both builds loaded once, as when the player has hovered both already.
    const answer = async (slug: string, id: number, name: string) => {
      const call = await pendingCall(view, "lolalytics_get_champion", (c) => c.args["slug"] === slug);
      await view.fake.settle(call.id, { value: withRoles(id, name) });
      await shows(name);
    };
    await answer("ahri", AHRI, "Ahri");
    await view.fake.emit("champ-select:update", draft({ championPickIntent: ANNIE }));
    await answer("annie", ANNIE, "Annie");
    await view.fake.emit("champ-select:update", draft({ championPickIntent: AHRI }));
    await shows("Ahri");

    const fold = preview.getByRole("button", { name: "Strong against and countered by" });
    await fold.click();
    await eventually(() => fold.getAttribute("aria-expanded"), (expanded) => expanded === "false", { what: "the lists folded" });
    await eventually(() => page.evaluate(() => document.getAnimations().length), (n) => n === 0, { what: "the fold at rest" });
    const motion = await recordMotion(view);
    await view.fake.emit("champ-select:update", draft({ championPickIntent: ANNIE }));
    await shows("Annie");
    await page.waitForTimeout(300);
    expect(await motion()).toStrictEqual([]);
    expect(await fold.getAttribute("aria-expanded")).toBe("false");

    await fold.click();
    const role = preview.getByRole("combobox", { name: "Opponent role" });
    await role.click();
    await page.getByRole("option", { name: "Top" }).click();
    await eventually(() => role.textContent(), (text) => text?.includes("Top") === true, { what: "the top lists" });
    await view.fake.emit("champ-select:update", draft({ championPickIntent: AHRI }));
    await shows("Ahri");
    await eventually(() => role.textContent(), (text) => text?.includes("Middle") === true, { what: "the role of the player's position" });
  });
});

