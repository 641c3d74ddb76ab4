import { QueryClientProvider, useQuery, type QueryClient } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, recordTelemetry, removeFakeBridge, type TelemetryRecord } from "../../tests/fake-bridge/install";
import { AHRI_PAGE } from "../../tests/fixtures/champion";
import { queryKind } from "../query-client";
import { createTestQueryClient } from "../../tests/query-clients";
import type { ChampionEntry, ItemInfo, MatchDto } from "../types";
import { championListQuery, normalizeChampionList } from "./champion-list";
import { NO_BUILD_DATA, championStatsQuery } from "./champion-stats";
import { itemsQuery } from "./items";
import { matchesQuery, useMatches } from "./matches";
import { synergyQuery } from "./champion-synergy";
import { NO_OPPONENT_BUILD, isMatchingOpponentBuild, opponentBuildQuery, type OpponentBuildParams } from "./opponent-build";
import { queuesQuery, shortenQueueDescription } from "./queues";
import { useRunes } from "./runes";
import { summonerSpellsQuery } from "./summoner-spells";
import { tierlistQuery } from "./tierlist";

let client: QueryClient;
let telemetry: TelemetryRecord;

beforeEach(() => {
  client = createTestQueryClient();
  // Keep the definitions' retry counts but not their waits.
  client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retryDelay: 0 } });
  telemetry = recordTelemetry();
});

afterEach(() => {
  telemetry.restore();
  removeFakeBridge();
});

const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;

describe("game-data maps", () => {
  it("keys items by id with camelCase gold", async () => {
    const item: ItemInfo = {
      id: 3031,
      name: "Infinity Edge",
      description: "<stats>…</stats>",
      plaintext: "crit",
      gold_total: 3450,
      gold_base: 625,
      gold_sell: 2415,
      purchasable: true,
    };
    installFakeBridge({ answers: { dd_get_items: { value: [item] } } });
    const items = await client.fetchQuery(itemsQuery());
    expect(items.get(3031)).toStrictEqual({
      id: 3031,
      name: "Infinity Edge",
      description: "<stats>…</stats>",
      plaintext: "crit",
      goldTotal: 3450,
      goldBase: 625,
      goldSell: 2415,
      purchasable: true,
    });
  });

  it("keys summoner spells by their numeric key", async () => {
    const flash = { key: "4", id: "SummonerFlash", name: "Flash", description: "", modes: ["CLASSIC"] };
    installFakeBridge({ answers: { dd_get_summoner_spells: { value: [flash] } } });
    const spells = await client.fetchQuery(summonerSpellsQuery());
    expect([...spells.keys()]).toStrictEqual([4]);
  });

  it.each([
    ["5v5 Ranked Solo games", "Ranked Solo"],
    ["5V5 Draft Pick GAMES", "Draft Pick"],
    ["ARAM games", "ARAM"],
    ["5v5 Blind Pick", "Blind Pick"],
    ["Games of 5v5 ", "Games of 5v5 "],
    [null, null],
  ])("shortens the queue description %j to %j", (description, short) => {
    expect(shortenQueueDescription(description)).toBe(short);
  });

  it("keeps queue records whole and a missing description as null", async () => {
    installFakeBridge({
      answers: {
        dd_get_queues: {
          value: [
            { queueId: 420, map: "Summoner's Rift", description: "5v5 Ranked Solo games" },
            { queueId: 0, map: "Custom games", description: null },
          ],
        },
      },
    });
    const queues = await client.fetchQuery(queuesQuery());
    expect(queues.get(420)).toStrictEqual({ queueId: 420, map: "Summoner's Rift", description: "Ranked Solo" });
    expect(queues.get(0)?.description).toBeNull();
  });
});

describe("the champion list", () => {
  const ahri: ChampionEntry = { id: 103, name: "Ahri", slug: "ahri" };

  it.each<[string, unknown, ChampionEntry[]]>([
    ["a bare array", [ahri], [ahri]],
    ["an object holding it", { champions: [ahri] }, [ahri]],
    ["champions null", { champions: null }, []],
    ["an object without champions", { other: [ahri] }, []],
    ["null", null, []],
    ["a text", "champions", []],
  ])("%s", (_case, reply, list) => {
    expect(normalizeChampionList(reply)).toStrictEqual(list);
  });

  it("is the normalised reply of the query", async () => {
    installFakeBridge({ answers: { lolalytics_list_champions: { value: { champions: [ahri] } } } });
    await expect(client.fetchQuery(championListQuery())).resolves.toStrictEqual([ahri]);
  });
});

describe("statistics queries", () => {
  it("leave out the lane for all lanes and key by it", async () => {
    const fake = installFakeBridge({ answers: { lolalytics_get_tierlist: { value: { champions: [] } } } });
    await client.fetchQuery(tierlistQuery("emerald_plus", "global", undefined));
    expect(fake.calls("lolalytics_get_tierlist")[0]?.args).toStrictEqual({ tier: "emerald_plus", region: "global" });
    expect(tierlistQuery("gold", "kr", "support").queryKey).toStrictEqual(["lolalytics-tierlist", "gold", "kr", "support"]);
  });

  it("send a champion page's lane only for ranked builds", async () => {
    const fake = installFakeBridge({ answers: { lolalytics_get_champion: { value: AHRI_PAGE } } });
    await client.fetchQuery(championStatsQuery("ahri", "ranked", "gold", "euw", "middle"));
    await client.fetchQuery(championStatsQuery("ahri", "aram", "gold", "euw", "middle"));
    expect(fake.calls("lolalytics_get_champion").map((call) => call.args)).toStrictEqual([
      { slug: "ahri", queue: "ranked", tier: "gold", region: "euw", lane: "middle" },
      { slug: "ahri", queue: "aram", tier: "gold", region: "euw" },
    ]);
    expect(championStatsQuery("ahri", "ranked", "gold", "euw", "middle").queryKey).toStrictEqual([
      "lolalytics-champion",
      "ahri",
      "gold",
      "euw",
      "middle",
      "ranked",
    ]);
  });

  // Each one reaching the views would throw while rendering.
  const without = (key: string) => Object.fromEntries(Object.entries(AHRI_PAGE).filter(([name]) => name !== key));
  it.each([
    ["without stats", without("stats")],
    ["without champion", without("champion")],
    ["empty", null],
    ["with a null champion", { ...AHRI_PAGE, champion: null }],
    ["with a champion of no name", { ...AHRI_PAGE, champion: { id: 103 } }],
    ["with stats lacking a figure", { ...AHRI_PAGE, stats: { ...AHRI_PAGE.stats, winRate: "51" } }],
    ["without primary runes", without("primaryRunes")],
    ["without secondary runes", without("secondaryRunes")],
    ["without stat shards", without("statMods")],
    ["with a rune tree of no id", { ...AHRI_PAGE, primaryRunes: { ...AHRI_PAGE.primaryRunes, tree: {} } }],
    ["with runes that are no list", { ...AHRI_PAGE, secondaryRunes: { tree: { id: 8200 }, runes: 8226 } }],
    ["with a shard row missing", { ...AHRI_PAGE, statMods: { offense: { id: 5008 }, flex: { id: 5008 } } }],
    ["a list", [AHRI_PAGE]],
  ])("fail a champion page %s once, without a retry, and report it", async (_case, reply) => {
    const fake = installFakeBridge({ answers: { lolalytics_get_champion: { value: reply } } });
    const { result } = renderHook(() => useQuery(championStatsQuery("ahri", "ranked", "gold", "euw", undefined)), {
      wrapper,
    });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.error).toBe(NO_BUILD_DATA);
    expect(fake.calls("lolalytics_get_champion")).toHaveLength(1);
    expect(telemetry.errors).toStrictEqual([
      { error: NO_BUILD_DATA, properties: { query_kind: "lolalytics-champion", kind: "query" } },
    ]);
  });

  it("do not run a champion page without a slug", () => {
    const fake = installFakeBridge();
    const { result } = renderHook(() => useQuery(championStatsQuery(undefined, "ranked", "gold", "euw", undefined)), {
      wrapper,
    });
    expect(result.current.fetchStatus).toBe("idle");
    expect(fake.calls()).toStrictEqual([]);
  });
});

describe("the query cache", () => {
  it("retries a failing query once, then reports it once with its kind", async () => {
    const fake = installFakeBridge({ answers: { dd_get_runes: { reject: "Failed to fetch rune trees: 503" } } });
    const { result } = renderHook(() => useRunes(), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(fake.calls("dd_get_runes")).toHaveLength(2);
    expect(telemetry.errors).toStrictEqual([
      { error: "Failed to fetch rune trees: 503", properties: { query_kind: "runes", kind: "query" } },
    ]);
  });

  it.each([
    [["matches", "EUW1", "p", 420], "matches"],
    [[42, "x"], "unknown"],
    [[], "unknown"],
  ])("names the kind of %j %s", (key, kind) => {
    expect(queryKind(key)).toBe(kind);
  });

  it("keeps a query fresh for 5 minutes by default", () => {
    expect(client.getDefaultOptions().queries?.staleTime).toBe(300_000);
    expect(client.getDefaultOptions().queries?.retry).toBe(1);
  });
});

describe("match history", () => {
  const match = (n: number) => ({ metadata: { matchId: `EUW1_${n}`, participants: [] } }) as unknown as MatchDto;
  const page = (from: number, count: number) => Array.from({ length: count }, (_, i) => match(from + i));

  it("pages by ten while pages are full and leaves out the queue for all queues", async () => {
    const fake = installFakeBridge({
      answers: { api_get_matches_by_puuid: [{ value: page(0, 10) }, { value: page(10, 9) }] },
    });
    const { result } = renderHook(() => useMatches("EUW1", "puuid-1", "all"), { wrapper });
    await waitFor(() => expect(result.current.matches).toHaveLength(10));
    expect(result.current.hasNextPage).toBe(true);
    await result.current.fetchNextPage();
    await waitFor(() => expect(result.current.matches).toHaveLength(19));
    expect(result.current.hasNextPage).toBe(false);
    expect(fake.calls("api_get_matches_by_puuid").map((call) => call.args)).toStrictEqual([
      { region: "EUW1", puuid: "puuid-1", start: 0, count: 10 },
      { region: "EUW1", puuid: "puuid-1", start: 10, count: 10 },
    ]);
  });

  it("sends a chosen queue and waits for a region and a puuid", () => {
    expect(matchesQuery("EUW1", "p", 420).queryKey).toStrictEqual(["matches", "EUW1", "p", 420]);
    const fake = installFakeBridge();
    renderHook(() => useMatches("EUW1", undefined, 420), { wrapper });
    expect(fake.calls()).toStrictEqual([]);
  });
});

describe("opponent builds", () => {
  const params: OpponentBuildParams = {
    champion: { id: 103, name: "Ahri", slug: "ahri" },
    opponent: { id: 7, name: "LeBlanc", slug: "leblanc" },
    lane: "middle",
    opponentLane: "middle",
    tier: "emerald_plus",
    region: "global",
    patch: "14.23",
  };
  const reply = {
    queue: "ranked",
    champion: { id: 103 },
    opponent: { id: 7 },
    lane: "middle",
    opponentLane: "middle",
    tier: "emerald_plus",
    region: "global",
    patch: "14.23",
    evidence: { scope: "single-opponent", selection: "most-common" },
    matchup: { games: 120 },
    slots: [],
  };

  it.each<[string, object, boolean]>([
    ["the matching reply", {}, true],
    ["another patch", { patch: "14.22" }, false],
    ["another opponent", { opponent: { id: 8 } }, false],
    ["other evidence", { evidence: { scope: "all-opponents", selection: "most-common" } }, false],
    ["slots that are no list", { slots: {} }, false],
  ])("accepts %s: %s", (_case, change, accepted) => {
    expect(isMatchingOpponentBuild({ ...reply, ...change }, params)).toBe(accepted);
  });

  it("sends slugs in the request, keys by ids, and refuses a reply for another request", async () => {
    const fake = installFakeBridge({ answers: { lolalytics_get_opponent_build: { value: { ...reply, patch: "14.22" } } } });
    await expect(client.fetchQuery(opponentBuildQuery(params))).rejects.toBe(NO_OPPONENT_BUILD);
    expect(fake.calls("lolalytics_get_opponent_build")[0]?.args).toStrictEqual({
      request: {
        slug: "ahri",
        opponent: "leblanc",
        lane: "middle",
        opponentLane: "middle",
        tier: "emerald_plus",
        region: "global",
        patch: "14.23",
      },
    });
    expect(opponentBuildQuery(params).queryKey).toStrictEqual([
      "opponent-build",
      103,
      7,
      "middle",
      "middle",
      "emerald_plus",
      "global",
      "14.23",
    ]);
  });
});

describe("champion pages, synergies and builds against an opponent", () => {
  const ahri = { id: 103, name: "Ahri", slug: "ahri" };
  const filters = { lane: "middle", tier: "emerald_plus", region: "global", patch: "14.23" };
  const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));

  it.each([
    ["a champion page", "lolalytics_get_champion", () => championStatsQuery("ahri", "ranked", "gold", "euw", "middle")],
    ["a synergy", "lolalytics_get_champion_synergy", () => synergyQuery({ champion: ahri, ...filters })],
    [
      "a build against an opponent",
      "lolalytics_get_opponent_build",
      () => opponentBuildQuery({ champion: ahri, opponent: { id: 7, name: "LeBlanc", slug: "leblanc" }, opponentLane: "middle", ...filters }),
    ],
  ])("that failed: %s is not asked again when the window is shown again or the network returns", async (_case, command, options) => {
    const fake = installFakeBridge({ answers: { [command]: { reject: "error sending request for url (https://stats.test/): timed out" } } });
    const { result } = renderHook(() => useQuery(options() as ReturnType<typeof championStatsQuery>), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));

    await act(async () => void window.dispatchEvent(new Event("visibilitychange")));
    await settle();
    expect(fake.calls(command), "after the window was shown again").toHaveLength(1);
    await act(async () => void window.dispatchEvent(new Event("offline")));
    await act(async () => void window.dispatchEvent(new Event("online")));
    await settle();
    expect(fake.calls(command), "after the network returned").toHaveLength(1);
  });
});
