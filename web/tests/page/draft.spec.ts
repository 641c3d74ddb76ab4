// The draft analysis over the fake bridge under the release policy: suggestions and the hover
// flow, the Global-only notice, the two-request limit and replies that are no longer current.
import { afterEach, describe, expect, it } from "vitest";
import type { ChampSelectSnapshot, EnemyPick } from "../../bridge/types";
import type { FakeScenario, PendingCall } from "../fake-bridge/fake-bridge";
import { championId, opponentBuild, synergyReply } from "./entries/draft-world";
import { eventually, openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const pick = (cellId: number, name: string, assignedPosition = ""): EnemyPick => ({
  cellId,
  championId: championId(name),
  assignedPosition,
});

// Ranked: the enemies' positions are hidden; the player (cell 2) plays middle.
function draft(fields: Partial<ChampSelectSnapshot> = {}): ChampSelectSnapshot {
  return {
    phase: "ChampSelect",
    queueId: 420,
    gameMode: "CLASSIC",
    localCellId: 2,
    championId: 0,
    championPickIntent: 0,
    canHoverChampion: true,
    pickLockedIn: false,
    assignedPosition: "middle",
    spell1Id: 4,
    spell2Id: 14,
    enemyPicks: [pick(5, "Darius"), pick(6, "Elise"), pick(7, "Diana"), pick(8, "Draven"), pick(9, "Braum")],
    allyPicks: [pick(0, "Aatrox", "top"), pick(1, "Amumu", "jungle"), pick(3, "Ashe", "bottom"), pick(4, "Alistar", "utility")],
    bannedChampionIds: [],
    myTeamBans: [],
    theirTeamBans: [],
    unavailableChampionIds: [],
    pickableChampionIds: null,
    ...fields,
  };
}

const lockedIn = (fields: Partial<ChampSelectSnapshot> = {}) =>
  draft({ championId: championId("Ahri"), pickLockedIn: true, canHoverChampion: false, ...fields });

async function openDraft(snapshot: ChampSelectSnapshot, answers: FakeScenario["answers"] = {}, query: Record<string, string> = {}) {
  opened = await openTestPage("draft", { answers: { lcu_get_champ_select_snapshot: { value: snapshot }, ...answers } }, { query });
  return opened;
}

type StatsCall = PendingCall & { args: Parameters<typeof opponentBuild>[0] };
const OPPONENT = "lolalytics_get_opponent_build";
const SYNERGY = "lolalytics_get_champion_synergy";
const NOTICE = "Lolalytics supplies these item comparisons for Global only.";

// Deferred statistics calls of both kinds, oldest first.
async function inFlight(): Promise<StatsCall[]> {
  const calls = [...(await opened!.fake.pending(OPPONENT)), ...(await opened!.fake.pending(SYNERGY))];
  return calls.sort((a, b) => a.id - b.id) as StatsCall[];
}

const answerFor = (call: StatsCall) => (call.name === OPPONENT ? opponentBuild(call.args) : synergyReply(call.args));

describe("the draft analysis", () => {
  it("suggests picks for the player's role and compares the teams", async () => {
    const { page } = await openDraft(draft());
    const suggestions = page.locator("[data-slot=pick-suggestion]");
    await eventually(() => suggestions.count(), (n) => n === 8, { what: "eight suggestions" });
    expect(await page.getByText("Middle · Team synergy and enemy counters").isVisible()).toBe(true);
    const teams = page.getByRole("region", { name: "Team matchup" });
    expect(await teams.getByRole("region", { name: "Your team" }).getByText("4/5 picks").isVisible()).toBe(true);
    expect(await teams.getByRole("region", { name: "Enemy team" }).getByText("5/5 picks").isVisible()).toBe(true);
    expect(await teams.getByText("Complete both drafts to estimate.").isVisible()).toBe(true);
    // The hidden enemy positions are inferred from the lane rates.
    const enemyIcons = teams.getByRole("region", { name: "Enemy team" }).locator("[title]");
    expect(await enemyIcons.evaluateAll((nodes) => nodes.map((node) => node.getAttribute("title")))).toStrictEqual([
      "Darius · top",
      "Elise · jungle",
      "Diana · middle",
      "Draven · bottom",
      "Braum · support",
    ]);
    // Not locked in: no items against the enemy team, the build section alone.
    expect(await page.getByRole("region", { name: "Items vs enemy team" }).count()).toBe(0);
    expect(await page.getByText("Common build only").isVisible()).toBe(true);
    expect(await opened!.violations()).toStrictEqual([]);
    expect(opened!.errors).toStrictEqual([]);
  });

  it("slides the suggestions that move to their new places, also after the window resized, and fades new ones in; a change while they move stops them", async () => {
    const two = draft({ enemyPicks: [pick(5, "Darius"), pick(6, "Elise")] });
    const one = draft({ enemyPicks: [pick(5, "Darius")] });
    const { page, fake } = await openDraft(two);
    const entries = page.locator("[data-slot=animated-list] > li");
    await eventually(() => entries.count(), (n) => n === 8, { what: "eight suggestions" });
    const atRest = async () => {
      const leftOver = () => entries.evaluateAll((nodes) => nodes.filter((node) => node.getAttribute("style") || node.className).length);
      await eventually(leftOver, (n) => n === 0, { what: "the list at rest" });
    };
    // Each entry's place by its key, in order.
    const places = () =>
      entries.evaluateAll((nodes) =>
        nodes.map((node) => {
          const { left, top } = node.getBoundingClientRect();
          return [(node as HTMLElement).dataset.motionKey!, `${left},${top}`] as const;
        }),
      );
    const order = async () => (await places()).map(([key]) => key).join();
    await atRest();
    // The window narrows first: the entries' places change with no change of suggestions, and
    // those that keep their slot must not slide on the next change.
    await page.setViewportSize({ width: 1000, height: 720 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    // The entries' own motion from now on.
    await page.evaluate(() => {
      const seen: string[] = [];
      Object.defineProperty(window, "__LIST_MOTION__", { value: seen });
      const key = (target: EventTarget | null) => (target instanceof HTMLLIElement ? target.dataset.motionKey : undefined);
      for (const type of ["transitionrun", "transitionend", "transitioncancel"]) {
        document.addEventListener(type, (event) => key(event.target) && seen.push(`${type} ${key(event.target)} ${(event as TransitionEvent).propertyName}`));
      }
      document.addEventListener("animationstart", (event) => key(event.target) && seen.push(`${event.animationName} ${key(event.target)}`));
    });
    const motion = async () => {
      await page.waitForTimeout(200);
      return page.evaluate(() => (window as unknown as { __LIST_MOTION__: string[] }).__LIST_MOTION__.splice(0));
    };

    const before = new Map(await places());
    const twoOrder = await order();
    await fake.emit("champ-select:update", one);
    await eventually(order, (keys) => keys !== twoOrder, { what: "the new order" });
    await atRest();
    const after = await places();
    const oneOrder = await order();
    const moved = after.filter(([key, place]) => before.has(key) && before.get(key) !== place).map(([key]) => key);
    const added = after.filter(([key]) => !before.has(key)).map(([key]) => key);
    expect(moved.length).toBeGreaterThan(0);
    expect(added.length).toBeGreaterThan(0);
    expect((await motion()).sort()).toStrictEqual(
      [
        ...moved.flatMap((key) => [`transitionrun ${key} transform`, `transitionend ${key} transform`]),
        ...added.map((key) => `list-entry-in ${key}`),
      ].sort(),
    );

    // Back to two enemies, and to one again while the entries move.
    await page.evaluate(
      ([next, last]) =>
        new Promise<void>((resolve) => {
          const started = (event: Event) => {
            if (!(event.target instanceof HTMLLIElement)) return;
            document.removeEventListener("transitionrun", started);
            setTimeout(() => {
              window.__PRAVIK_FAKE__!.emit("champ-select:update", last);
              resolve();
            }, 80);
          };
          document.addEventListener("transitionrun", started);
          window.__PRAVIK_FAKE__!.emit("champ-select:update", next);
        }),
      [two, one] as const,
    );
    await eventually(order, (keys) => keys === oneOrder, { what: "the order of one enemy again" });
    await atRest();
    const seen = await motion();
    expect(seen.some((entry) => entry.startsWith("transitioncancel"))).toBe(true);
    // What the second change starts runs to its end: each entry's last transition ends.
    const last = new Map(seen.filter((entry) => entry.startsWith("transition")).map((entry) => [entry.split(" ")[1], entry.split(" ")[0]]));
    expect([...new Set(last.values())]).toStrictEqual(["transitionend"]);
  });

  it("hovers one suggestion at a time, shows the client's refusal and follows the next snapshot", async () => {
    const { page, fake } = await openDraft(draft(), { lcu_hover_champion: { deferred: true } });
    const ahri = page.getByRole("button", { name: /^Hover Ahri: draft score \d+ out of 100$/ });
    const corki = page.getByRole("button", { name: /^Hover Corki: draft score \d+ out of 100$/ });
    await ahri.click();
    await corki.click();
    const [call] = await eventually(() => fake.pending("lcu_hover_champion"), (p) => p.length === 1, { what: "the hover" });
    expect(call!.args).toStrictEqual({ championId: championId("Ahri") });
    expect(await ahri.getAttribute("aria-busy")).toBe("true");
    await fake.settle(call!.id, { reject: "Your champion is already locked in." });
    const alert = page.getByRole("alert");
    await alert.filter({ hasText: "Couldn’t select champion: Your champion is already locked in." }).waitFor();
    expect(await fake.calls("lcu_hover_champion")).toHaveLength(1);

    await fake.answer("lcu_hover_champion", { value: null });
    await corki.click();
    await eventually(() => fake.calls("lcu_hover_champion"), (c) => c.length === 2, { what: "the second hover" });
    await alert.waitFor({ state: "detached" });
    expect((await fake.calls("lcu_hover_champion"))[1]!.args).toStrictEqual({ championId: championId("Corki") });

    // The client shows the hover in its next snapshot.
    await fake.emit("champ-select:update", draft({ championPickIntent: championId("Corki") }));
    await page.getByRole("button", { name: /^Hover Corki:/, pressed: true }).waitFor();
    await page.getByText("Includes your hover").waitFor();
    await fake.emit("champ-select:update", draft({ championPickIntent: championId("Corki"), canHoverChampion: false }));
    await eventually(() => ahri.isDisabled(), (disabled) => disabled, { what: "the buttons disabled" });
    expect(await fake.calls("lcu_hover_champion")).toHaveLength(2);
  });

  it("shows the Global-only notice outside Global until the player opts in for that region", async () => {
    const { page, fake } = await openDraft(lockedIn(), {}, { region: "euw" });
    const card = page.getByRole("region", { name: "Items vs enemy team" });
    const build = page.getByRole("region", { name: "Build section" });
    await card.getByText(NOTICE).waitFor();
    await build.getByText(NOTICE).waitFor();
    // Synergies ask for the region filter's own value; builds against an opponent wait.
    const synergies = await eventually(() => fake.calls(SYNERGY), (c) => c.length === 4, { what: "the synergies" });
    expect(synergies.map((c) => (c.args.request as { region: string }).region)).toStrictEqual(["euw", "euw", "euw", "euw"]);
    expect(await fake.calls(OPPONENT)).toStrictEqual([]);

    await card.getByRole("button", { name: "View Global item data" }).click();
    const builds = await eventually(() => fake.calls(OPPONENT), (c) => c.length === 5, { what: "the builds" });
    expect(builds[0]!.args).toStrictEqual({
      request: { slug: "ahri", opponent: "darius", lane: "middle", opponentLane: "top", tier: "emerald_plus", region: "global", patch: "15.1" },
    });
    expect(builds.map((c) => (c.args.request as { region: string }).region)).toStrictEqual(Array(5).fill("global"));
    const recommended = build.getByRole("group", { name: "Recommended items vs enemy team" });
    await recommended.waitFor();
    const rows = await recommended.getByRole("region").evaluateAll((sections) => sections.map((s) => s.getAttribute("aria-label")));
    expect(rows).toStrictEqual(["Core Build", "4th Item", "5th Item", "6th Item"]);
    await card.getByRole("region", { name: "Item 6" }).waitFor();
    expect(await card.locator("[data-slot=seen-vs]").first().innerText()).toMatch(/^Seen vs\n\d\/5 enemies$/);

    // One enemy's own slots, then back to the whole team.
    await card.getByRole("button", { name: "Item builds against Darius top" }).click();
    await card.getByText("These samples face one enemy, not their exact five-champion team.", { exact: false }).waitFor();
    expect(await card.locator("[data-slot=opponent-item-option]").count()).toBe(18);
    await card.getByRole("button", { name: "Whole team" }).click();
    await card.getByText("Team recommendation · ", { exact: false }).waitFor();

    // Another region shows the notice again, and so does the opted-in region once it was left.
    await page.getByLabel("Region").selectOption("kr");
    await card.getByText(NOTICE).waitFor();
    await build.getByText(NOTICE).waitFor();
    await page.getByLabel("Region").selectOption("euw");
    expect(await page.getByLabel("Region").inputValue()).toBe("euw");
    await card.getByText(NOTICE).waitFor();
    await build.getByText(NOTICE).waitFor();
    expect(await card.getByRole("region", { name: "Item 6" }).count()).toBe(0);
    expect(await build.getByRole("group", { name: "Recommended items vs enemy team" }).count()).toBe(0);
    expect(await opened!.violations()).toStrictEqual([]);
  });

  it("never has more than two opponent-build and synergy requests in flight", async () => {
    const { page } = await openDraft(lockedIn(), { [OPPONENT]: { deferred: true }, [SYNERGY]: { deferred: true } });
    await page.getByRole("status", { name: "Loading item suggestions" }).waitFor();
    await page.getByRole("status", { name: "Loading recommended items" }).waitFor();
    // Five enemies and four teammates: nine requests, two at a time, in arrival order.
    let remaining = 9;
    while (remaining > 0) {
      const expected = Math.min(2, remaining);
      const pending = await eventually(
        inFlight,
        (calls) => {
          expect(calls.length).toBeLessThanOrEqual(2);
          return calls.length === expected;
        },
        { what: `${expected} requests in flight` },
      );
      await opened!.fake.settle(pending[0]!.id, { value: answerFor(pending[0]!) });
      remaining -= 1;
    }
    expect(await opened!.fake.calls(OPPONENT)).toHaveLength(5);
    expect(await opened!.fake.calls(SYNERGY)).toHaveLength(4);
    await page.getByRole("region", { name: "Build section" }).getByRole("group", { name: "Recommended items vs enemy team" }).waitFor();
  });

  it("drops replies that no longer answer the current request", async () => {
    const { page, fake } = await openDraft(lockedIn(), { [OPPONENT]: { deferred: true } });
    const first = await eventually(() => fake.pending(OPPONENT), (p) => p.length === 2, { what: "two builds" });
    // The filters change while both run: their replies arrive for a request nobody asks any more.
    await page.getByLabel("Rank").selectOption("gold");
    const stale: [number, string][] = [
      [9999, "Stale Relic"],
      [9998, "Stale Idol"],
      [9997, "Stale Orb"],
    ];
    for (const call of first) await fake.settle(call.id, { value: opponentBuild(call.args as StatsCall["args"], stale) });

    // Gold: the first reply names another patch, the others answer.
    let settled = 0;
    while (settled < 5) {
      const [call] = await eventually(() => fake.pending(OPPONENT), (p) => p.length > 0, { what: "a gold build" });
      const args = call!.args as StatsCall["args"];
      expect(args.request.tier).toBe("gold");
      const reply = opponentBuild(args);
      await fake.settle(call!.id, { value: settled === 0 ? { ...reply, patch: "14.24" } : reply });
      settled += 1;
    }
    const card = page.getByRole("region", { name: "Items vs enemy team" });
    await card.getByText("Some item data couldn’t be refreshed. Available samples remain visible.").waitFor();
    await page.getByRole("group", { name: "Recommended items vs enemy team" }).waitFor();
    expect(await page.locator('[title^="Stale"], [alt^="Stale"]').count()).toBe(0);

    // Back to Emerald+: the dropped replies were never kept, so the builds are asked again.
    await page.getByLabel("Rank").selectOption("emerald_plus");
    const again = await eventually(
      () => fake.calls(OPPONENT),
      (c) => c.filter((call) => (call.args.request as { tier: string }).tier === "emerald_plus").length > 2,
      { what: "Emerald+ asked again" },
    );
    expect(again.length).toBeGreaterThan(7);
    while ((await fake.pending(OPPONENT)).length > 0 || (await fake.calls(OPPONENT)).length < 12) {
      const [call] = await eventually(() => fake.pending(OPPONENT), (p) => p.length > 0, { what: "an Emerald+ build" });
      await fake.settle(call!.id, { value: opponentBuild(call!.args as StatsCall["args"]) });
    }
    await page.getByRole("group", { name: "Recommended items vs enemy team" }).waitFor();
    expect(await page.locator('[title^="Stale"], [alt^="Stale"]').count()).toBe(0);
  });

  it("keeps the empty state with a retry that asks again", async () => {
    const { page, fake } = await openDraft(lockedIn(), { [OPPONENT]: { deferred: true } });
    const settleAll = async (count: number, empty: boolean) => {
      for (let i = 0; i < count; i += 1) {
        const [call] = await eventually(() => fake.pending(OPPONENT), (p) => p.length > 0, { what: "a build" });
        const reply = opponentBuild(call!.args as StatsCall["args"]);
        await fake.settle(call!.id, { value: empty ? { ...reply, slots: [] } : reply });
      }
    };
    await settleAll(5, true);
    const card = page.getByRole("region", { name: "Items vs enemy team" });
    const build = page.getByRole("region", { name: "Build section" });
    await card.getByText("No item data for these enemy picks and filters yet.").waitFor();
    await build.getByText("No recommended items for these enemy picks yet.").waitFor();
    await build.getByRole("button", { name: "Retry recommended items" }).waitFor();

    await card.getByRole("button", { name: "Retry item builds" }).click();
    await settleAll(5, false);
    expect(await fake.calls(OPPONENT)).toHaveLength(10);
    await card.getByRole("region", { name: "Item 1" }).waitFor();
    await build.getByRole("group", { name: "Recommended items vs enemy team" }).waitFor();
  });
});
