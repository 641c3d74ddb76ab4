// The home and profile views in a real browser over the fake bridge: the redirect to the current
// account, the hint, the profile's requests and paging, the match rows, and the failure states.
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeAnswer, FakeScenario } from "../fake-bridge/fake-bridge";
import { eventually, openTestPage, type OpenedPage } from "./harness";

// Each test walks several steps of the view (with the query cache's retry delays in the failure
// cases); on a loaded two-core machine that takes longer than a single page check.
vi.setConfig({ testTimeout: 60_000 });

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const SELF = { puuid: "puuid-self", gameName: "Blue Fox", tagLine: "EUW", summonerLevel: 187, profileIconId: 5367 };
const OTHER = { puuid: "puuid-other", gameName: "Quiet Tide", tagLine: "NA1", summonerLevel: 64, profileIconId: 29 };
const PROFILE_PATH = "/summoner-profile/euw1/Blue Fox/EUW";

const ENTRIES = [
  { queueType: "RANKED_FLEX_SR", tier: "SILVER", rank: "I", leaguePoints: 12, wins: 9, losses: 11, inactive: false, hotStreak: false },
  { queueType: "RANKED_SOLO_5x5", tier: "MASTER", rank: "I", leaguePoints: 350, wins: 0, losses: 0, inactive: false, hotStreak: true },
];

interface MatchSpec {
  id: string;
  kills?: number;
  deaths?: number;
  assists?: number;
  cs?: number;
  duration?: number;
  endedAt?: number | null;
  withSelf?: boolean;
  queueId?: number;
}

function participant(who: { puuid: string; gameName: string; tagLine: string }, teamId: number, win: boolean, figures: Partial<MatchSpec> = {}) {
  return {
    puuid: who.puuid,
    summonerName: "",
    riotIdGameName: who.gameName,
    riotIdTagline: who.tagLine,
    championId: 103,
    championName: "Ahri",
    teamPosition: "MIDDLE",
    individualPosition: "MIDDLE",
    gameEndedInEarlySurrender: false,
    champLevel: 16,
    teamId,
    win,
    kills: figures.kills ?? 1,
    deaths: figures.deaths ?? 1,
    assists: figures.assists ?? 1,
    totalMinionsKilled: figures.cs ?? 100,
    neutralMinionsKilled: 0,
    item0: 3089,
    item1: 0,
    item2: 0,
    item3: 0,
    item4: 0,
    item5: 0,
    item6: 3340,
    summoner1Id: 4,
    summoner2Id: 14,
    roleBoundItem: 0,
    perks: { styles: [{ description: "primaryStyle", style: 8100, selections: [{ perk: 8112 }] }, { description: "subStyle", style: 8300, selections: [] }] },
    visionScore: 10,
    totalDamageDealtToChampions: 10000,
    goldEarned: 9000,
  };
}

function match(spec: MatchSpec) {
  const filler = (n: number) => ({ puuid: `filler-${n}`, gameName: `Filler ${n}`, tagLine: `F${n}` });
  const people = [spec.withSelf === false ? filler(0) : SELF, OTHER, ...[1, 2, 3, 4, 5, 6, 7, 8].map(filler)];
  return {
    metadata: { matchId: spec.id, participants: people.map((p) => p.puuid) },
    info: {
      gameDuration: spec.duration ?? 1800,
      gameMode: "CLASSIC",
      gameType: "MATCHED_GAME",
      queueId: spec.queueId ?? 420,
      gameCreation: 1,
      gameEndTimestamp: spec.endedAt === undefined ? Date.now() - 3 * 3_600_000 : spec.endedAt,
      participants: people.map((p, i) => participant(p, i % 2 === 0 ? 100 : 200, i % 2 === 0, i === 0 ? spec : {})),
    },
  };
}

const page = (prefix: string, count: number) => Array.from({ length: count }, (_, i) => match({ id: `${prefix}_${i}` }));

const QUEUES = [{ queueId: 420, map: "Summoner's Rift", description: "5v5 Ranked Solo games" }];

function scenario(answers: Record<string, FakeAnswer | FakeAnswer[]>, stores?: FakeScenario["stores"]): FakeScenario {
  return {
    answers: {
      api_get_summoner_by_riot_id: { value: SELF },
      api_get_ranked_entries_by_puuid: { value: ENTRIES },
      api_get_matches_by_puuid: { value: page("EUW1_A", 3) },
      dd_get_queues: { value: QUEUES },
      ...answers,
    },
    ...(stores ? { stores } : {}),
  };
}

async function openProfile(answers: Record<string, FakeAnswer | FakeAnswer[]> = {}, path = PROFILE_PATH) {
  opened = await openTestPage("views", scenario(answers), { query: { path } });
  return opened;
}

const matchRows = (p: OpenedPage["page"]) => p.locator("[data-slot=match-row]");
const matchCalls = async (fake: OpenedPage["fake"]) => (await fake.calls("api_get_matches_by_puuid")).map((c) => c.args);
// Two frames: what an observer saw has reached the view and the view's effects have run.
const settleFrames = (p: OpenedPage["page"]) =>
  p.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
const showEnd = (p: OpenedPage["page"]) =>
  p.evaluate(() => document.querySelector("[data-slot=matches-end]")?.scrollIntoView({ block: "end", behavior: "instant" }));
const showTop = (p: OpenedPage["page"]) =>
  p.evaluate(() => document.querySelector("[data-testid=location]")?.scrollIntoView({ block: "start", behavior: "instant" }));

describe("the home view", () => {
  it("replaces itself with the current account's profile, its parts encoded", async () => {
    const accounts = {
      accounts: [
        { ...OTHER, region: "NA1", lastSeenAt: 2_000 },
        { ...SELF, region: "EUW1", lastSeenAt: 1_000 },
      ],
      currentPuuid: SELF.puuid,
    };
    opened = await openTestPage("views", scenario({}, { "accounts.json": accounts }), { query: { path: "/" } });
    const { page: p, fake } = opened;
    const location = p.getByTestId("location");
    await eventually(() => location.textContent(), (path) => path === "/summoner-profile/euw1/Blue%20Fox/EUW", { what: "the redirect" });
    expect(await location.getAttribute("data-navigation")).toBe("REPLACE");
    // The view decodes the parts again.
    const asked = await eventually(() => fake.calls("api_get_summoner_by_riot_id"), (c) => c.length === 1, { what: "the lookup" });
    expect(asked[0]!.args).toStrictEqual({ region: "euw1", gameName: "Blue Fox", tagLine: "EUW" });
    expect(await fake.calls("lcu_is_connected")).toHaveLength(1);
  });

  it("without an account shows the hint only once the client check has ended", async () => {
    opened = await openTestPage("views", { answers: { lcu_is_connected: { deferred: true } } }, { query: { path: "/" } });
    const { page: p, fake } = opened;
    const [check] = await eventually(() => fake.pending("lcu_is_connected"), (c) => c.length === 1, { what: "the client check" });
    await settleFrames(p);
    expect(await p.locator("[data-slot=home-hint]").count()).toBe(0);
    await fake.settle(check!.id, { reject: "LCU not connected" });
    await p.locator("[data-slot=home-hint]").waitFor();
    expect(await p.getByText("Open the League client or search a summoner above to begin.", { exact: false }).count()).toBe(1);
    expect(await p.getByTestId("location").textContent()).toBe("/");
    expect(await fake.calls("lcu_is_connected")).toHaveLength(1);
  });
});

describe("the profile", () => {
  it("asks in order with the route's parts and shows the header and ranked cards", async () => {
    const { page: p, fake } = await openProfile({ dd_get_asset: { value: "/cache/icon.png" } });
    await eventually(() => matchRows(p).count(), (n) => n === 3, { what: "the match rows" });
    const summoner = await fake.calls("api_get_summoner_by_riot_id");
    const ranked = await fake.calls("api_get_ranked_entries_by_puuid");
    const matches = await fake.calls("api_get_matches_by_puuid");
    expect(summoner.map((c) => c.args)).toStrictEqual([{ region: "euw1", gameName: "Blue Fox", tagLine: "EUW" }]);
    expect(ranked.map((c) => c.args)).toStrictEqual([{ region: "euw1", puuid: SELF.puuid }]);
    expect(matches.map((c) => c.args)).toStrictEqual([{ region: "euw1", puuid: SELF.puuid, start: 0, count: 10, queue: 420 }]);
    expect(summoner[0]!.seq).toBeLessThan(ranked[0]!.seq);

    await p.locator("[data-slot=profile-header] h1").waitFor();
    expect(await p.locator("[data-slot=profile-header] h1").textContent()).toBe("Blue Fox #EUW");
    const solo = p.locator("#ranked-solo");
    expect(await solo.locator("[data-slot=rank-text]").textContent()).toBe("MASTER");
    expect(await solo.textContent()).toContain("350LP");
    expect(await solo.textContent()).toContain("0% WR");
    expect(await solo.textContent()).toContain("0W - 0L");
    // 350 league points fill the bar.
    const range = await solo.locator("[data-slot=slider-range]").evaluate((e) => (e as HTMLElement).style.right);
    expect(range).toBe("0%");
    expect(await p.locator("#ranked-flex [data-slot=rank-text]").textContent()).toBe("SILVER I");
    expect(await p.locator("#ranked-flex [data-slot=rank-text]").getAttribute("class")).toContain("text-slate-400");
  });

  it("shows Unranked without league points, bar or win rate when there are no entries", async () => {
    const { page: p } = await openProfile({ api_get_ranked_entries_by_puuid: { value: [] } });
    await p.locator("#ranked-solo [data-slot=rank-text]").waitFor();
    expect(await p.locator("#ranked-solo [data-slot=rank-text]").textContent()).toBe("Unranked");
    expect(await p.locator("#ranked-flex [data-slot=rank-text]").textContent()).toBe("Unranked");
    expect(await p.locator("#ranked-solo").textContent()).not.toMatch(/LP|WR/);
    expect(await p.locator("#ranked-solo [data-slot=slider]").count()).toBe(0);
  });

  it("reads a match row from the player's side and skips matches without them", async () => {
    const now = Date.now();
    const { page: p } = await openProfile({
      api_get_matches_by_puuid: {
        value: [
          match({ id: "M_KDA", kills: 7, deaths: 3, assists: 5, cs: 200, duration: 1500, endedAt: now - 90 * 60_000 }),
          match({ id: "M_PERFECT", kills: 4, deaths: 0, assists: 2, duration: 1501, endedAt: null, queueId: 1700 }),
          match({ id: "M_NOBODY", withSelf: false }),
          match({ id: "M_ZERO", cs: 10, duration: 0, endedAt: now + 3_600_000 }),
        ],
      },
    });
    await eventually(() => matchRows(p).count(), (n) => n === 3, { what: "the rows with the player" });
    const stats = await p.$$eval("[data-slot=match-row] #player-stats", (all) => all.map((s) => [...s.children].map((c) => c.textContent)));
    expect(stats).toStrictEqual([
      ["7 / 3 / 5", "4.0 KDA", "200 CS", "8.0 CS/min"],
      ["4 / 0 / 2", "Perfect", "100 CS", "4.0 CS/min"],
      ["1 / 1 / 1", "2.0 KDA", "10 CS", "— CS/min"],
    ]);
    await eventually(
      () => p.$$eval("[data-slot=match-row] #game-info", (all) => all[0]?.firstElementChild?.textContent),
      (name) => name === "Ranked Solo",
      { what: "the queue's short name" },
    );
    const info = await p.$$eval("[data-slot=match-row] #game-info", (all) => all.map((s) => [...s.children].map((c) => c.textContent)));
    // An unknown queue shows the game mode; a match without an end time shows no time.
    expect(info[1]).toStrictEqual(["CLASSIC", "25m 1s"]);
    expect(info[0]!.slice(1)).toStrictEqual(["1h ago", "25m"]);
    expect(info[2]!.slice(1)).toStrictEqual(["0s ago", "0m"]);
    expect(await p.locator("[data-slot=match-list]").textContent()).not.toMatch(/Infinity|NaN|-\d+s ago/);

    const first = matchRows(p).first();
    expect(await first.getAttribute("data-result")).toBe("win");
    expect(await first.locator("#team-1 a").count()).toBe(5);
    expect(await first.locator("#team-2 a").first().getAttribute("href")).toBe("/summoner-profile/euw1/Quiet Tide/NA1");
  });

  it("keeps the queue filter when a participant link opens another profile", async () => {
    const { page: p, fake } = await openProfile({
      api_get_summoner_by_riot_id: [{ value: SELF }, { value: OTHER }],
    });
    await eventually(() => matchRows(p).count(), (n) => n === 3, { what: "the rows" });
    await p.getByRole("button", { name: "Ranked Flex" }).click();
    await eventually(() => matchCalls(fake), (c) => c.length === 2, { what: "the flex request" });
    await matchRows(p).first().locator("#team-2 a").first().click();
    await eventually(() => p.getByTestId("location").textContent(), (path) => path === "/summoner-profile/euw1/Quiet Tide/NA1", {
      what: "the other profile",
    });
    const calls = await eventually(() => matchCalls(fake), (c) => c.length === 3, { what: "the other player's matches" });
    expect(calls[2]).toStrictEqual({ region: "euw1", puuid: OTHER.puuid, start: 0, count: 10, queue: 440 });
    expect(await p.getByRole("button", { name: "Ranked Flex" }).getAttribute("aria-pressed")).toBe("true");
    expect((await fake.calls("api_get_summoner_by_riot_id")).at(-1)?.args).toStrictEqual({
      region: "euw1",
      gameName: "Quiet Tide",
      tagLine: "NA1",
    });
  });

  it("names a player the lookup has no summoner for, with the region in capitals", async () => {
    const { page: p, fake } = await openProfile({ api_get_summoner_by_riot_id: { value: null } }, "/summoner-profile/kr/Nobody/KR1");
    await p.getByText("Summoner not found").waitFor();
    expect(await p.getByText("No account matches", { exact: false }).textContent()).toBe("No account matches Nobody#KR1 on KR.");
    expect(await fake.calls("api_get_ranked_entries_by_puuid")).toHaveLength(0);
  });
});

describe("the match history's queues and pages", () => {
  it("pages from 0 then 10 as the end comes into view, and a short page ends the paging", async () => {
    const { page: p, fake } = await openProfile({
      api_get_matches_by_puuid: [{ value: page("EUW1_P1", 10) }, { value: page("EUW1_P2", 3) }],
    });
    await eventually(() => matchRows(p).count(), (n) => n >= 10, { what: "the first page" });
    await showEnd(p);
    await eventually(() => matchRows(p).count(), (n) => n === 13, { what: "the second page" });
    await showEnd(p);
    await settleFrames(p);
    expect(await matchCalls(fake)).toStrictEqual([
      { region: "euw1", puuid: SELF.puuid, start: 0, count: 10, queue: 420 },
      { region: "euw1", puuid: SELF.puuid, start: 10, count: 10, queue: 420 },
    ]);
  });

  it("shows each queue's empty text; all queues are asked without a queue and offer no way further", async () => {
    const { page: p, fake } = await openProfile({ api_get_matches_by_puuid: { value: [] } });
    await p.getByText("No Ranked Solo games yet.").waitFor();
    await p.getByRole("button", { name: "Ranked Flex" }).click();
    await p.getByText("No Ranked Flex games yet.").waitFor();
    expect(await p.getByText("No matches found").count()).toBe(1);
    await p.getByRole("button", { name: "Show all queues" }).click();
    await p.getByText("No recent matches.").waitFor();
    expect(await p.getByRole("button", { name: "Show all queues" }).count()).toBe(0);
    expect(await p.getByRole("button", { name: "All", exact: true }).getAttribute("aria-pressed")).toBe("true");
    expect((await matchCalls(fake)).map((c) => c.queue ?? "none")).toStrictEqual([420, 440, "none"]);
    expect(Object.keys((await matchCalls(fake))[2]!)).toStrictEqual(["region", "puuid", "start", "count"]);
  });
});

describe("failures", () => {
  it("a failed summoner lookup shows its text and Retry loads it again", async () => {
    const { page: p, fake } = await openProfile({
      api_get_summoner_by_riot_id: [{ reject: "riot account not found" }, { reject: "riot account not found" }, { value: SELF }],
    });
    await p.getByText("Couldn't load summoner").waitFor({ timeout: 15_000 });
    expect(await p.getByText("riot account not found").count()).toBe(1);
    await p.getByRole("button", { name: "Retry" }).click();
    await eventually(() => matchRows(p).count(), (n) => n === 3, { what: "the profile after Retry" });
    expect(await fake.calls("api_get_summoner_by_riot_id")).toHaveLength(3);
  });

  it("a failed ranked lookup shows its error with Retry, never Unranked", async () => {
    const { page: p, fake } = await openProfile({
      api_get_ranked_entries_by_puuid: [{ reject: "proxy answered 429" }, { reject: "proxy answered 429" }, { value: ENTRIES }],
    });
    await p.getByText("Couldn't load ranked stats").waitFor({ timeout: 15_000 });
    expect(await p.locator("#ranked-solo").textContent()).toContain("proxy answered 429");
    expect(await p.getByText("Unranked").count()).toBe(0);
    await p.locator("#ranked-solo").getByRole("button", { name: "Retry" }).click();
    await eventually(() => p.locator("#ranked-solo [data-slot=rank-text]").count(), (n) => n === 1, { what: "the entries after Retry" });
    expect(await p.locator("#ranked-solo [data-slot=rank-text]").textContent()).toBe("MASTER");
    expect(await fake.calls("api_get_ranked_entries_by_puuid")).toHaveLength(3);
  });

  it("a failed first match page shows its error with Retry, never No matches found", async () => {
    const { page: p, fake } = await openProfile({
      api_get_matches_by_puuid: [{ reject: "proxy answered 500" }, { reject: "proxy answered 500" }, { value: page("EUW1_R", 2) }],
    });
    await p.getByText("Couldn't load matches").waitFor({ timeout: 15_000 });
    expect(await p.getByText("proxy answered 500").count()).toBe(1);
    expect(await p.getByText("No matches found").count()).toBe(0);
    await p.getByRole("button", { name: "Retry" }).click();
    await eventually(() => matchRows(p).count(), (n) => n === 2, { what: "the rows after Retry" });
    expect((await matchCalls(fake)).map((c) => c.start)).toStrictEqual([0, 0, 0]);
  });

  it("a failed further page waits for the end to come back into view or for Retry, never looping", async () => {
    const { page: p, fake } = await openProfile({
      api_get_matches_by_puuid: [
        { value: page("EUW1_F1", 10) },
        { reject: "proxy answered 503" },
        { reject: "proxy answered 503" },
        { reject: "proxy answered 503" },
        { reject: "proxy answered 503" },
        { value: page("EUW1_F2", 4) },
      ],
    });
    await eventually(() => matchRows(p).count(), (n) => n === 10, { what: "the first page" });
    await showEnd(p);
    await p.getByText("Couldn't load more matches").waitFor({ timeout: 15_000 });
    expect(await matchRows(p).count()).toBe(10);
    // The end is still in view: nothing more is asked.
    await showEnd(p);
    await settleFrames(p);
    expect((await matchCalls(fake)).map((c) => c.start)).toStrictEqual([0, 10, 10]);

    // Away from the end and back: one more attempt (with its retry), failing again.
    await showTop(p);
    await settleFrames(p);
    await showEnd(p);
    await eventually(() => matchCalls(fake), (c) => c.length === 5, { what: "the attempt after coming back" });
    await p.getByText("Couldn't load more matches").waitFor({ timeout: 15_000 });
    await settleFrames(p);
    expect((await matchCalls(fake)).map((c) => c.start)).toStrictEqual([0, 10, 10, 10, 10]);

    await p.getByText("Couldn't load more matches").locator("..").getByRole("button", { name: "Retry" }).click();
    await eventually(() => matchRows(p).count(), (n) => n === 14, { what: "the page after Retry" });
    expect(await p.getByText("Couldn't load more matches").count()).toBe(0);
    expect((await matchCalls(fake)).map((c) => c.start)).toStrictEqual([0, 10, 10, 10, 10, 10]);
  });
});
