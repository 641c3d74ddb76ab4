import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { createLcuStatusStore } from "../../../bridge/live-stores";
import { createTestQueryClient } from "../../../tests/query-clients";
import type { MatchDto, StatsRole } from "../../../bridge/types";
import type { FakeScenario } from "../../../tests/fake-bridge/fake-bridge";
import { installFakeBridge, recordTelemetry, removeFakeBridge } from "../../../tests/fake-bridge/install";
import { useChampionPool } from "./use-champion-pool";

afterEach(removeFakeBridge);

const ME = { puuid: "me", gameName: "Me", tagLine: "EUW", summonerLevel: 30, profileIconId: 1 };

// Page `start`: ten middle games, the champion changing every ten matches.
const matchPage = (start: number, size = 10): MatchDto[] =>
  Array.from({ length: size }, (_, i) => ({
    metadata: { matchId: `EUW1_${start + i}`, participants: ["me"] },
    info: {
      gameDuration: 1800,
      gameMode: "CLASSIC",
      gameType: "MATCHED_GAME",
      queueId: 420,
      gameCreation: 10_000 - start - i,
      gameEndTimestamp: null,
      participants: [{ puuid: "me", championId: 100 + start / 10, teamPosition: "MIDDLE" }],
    },
  })) as unknown as MatchDto[];

interface Setup {
  // null: no role.
  role?: StatsRole | null;
  client?: QueryClient;
}

function setup(answers: FakeScenario["answers"], { role = "middle", client = createTestQueryClient() }: Setup = {}) {
  const fake = installFakeBridge({
    answers: {
      lcu_is_connected: { value: true },
      lcu_get_current_summoner: { value: ME },
      lcu_get_platform_id: { value: "EUW1" },
      ...answers,
    },
  });
  const connection = createLcuStatusStore();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const hook = renderHook(() => useChampionPool(role ?? undefined, connection), { wrapper });
  return { fake, hook };
}

const starts = (fake: ReturnType<typeof installFakeBridge>) =>
  fake.calls("api_get_matches_by_puuid").map((call) => call.args.start);

describe("useChampionPool", () => {
  it("reads pages of ten, one at a time, up to 50 matches", async () => {
    const { fake, hook } = setup({});
    fake.answer("api_get_matches_by_puuid", (args) => matchPage(args.start as number));
    await waitFor(() => expect(hook.result.current).toHaveLength(5));
    expect(starts(fake)).toStrictEqual([0, 10, 20, 30, 40]);
    expect(fake.calls("api_get_matches_by_puuid")[0]!.args).toStrictEqual({ region: "EUW1", puuid: "me", start: 0, count: 10 });
    expect(hook.result.current[0]).toStrictEqual({ championId: 100, games: 10, lastPlayed: 10_000 });
  });

  it("stops after a short page and after a failed one, keeping what it has", async () => {
    const short = setup({ api_get_matches_by_puuid: [{ value: matchPage(0) }, { value: matchPage(10, 3) }] });
    await waitFor(() => expect(short.hook.result.current.map((e) => e.games)).toStrictEqual([10, 3]));
    expect(starts(short.fake)).toStrictEqual([0, 10]);
    short.hook.unmount();
    removeFakeBridge();

    const failed = setup({ api_get_matches_by_puuid: [{ value: matchPage(0) }, { reject: "proxy down" }, { value: matchPage(20) }] });
    await waitFor(() => expect(starts(failed.fake)).toStrictEqual([0, 10]));
    for (let i = 0; i < 5; i += 1) await act(() => Promise.resolve());
    expect(starts(failed.fake)).toStrictEqual([0, 10]);
    expect(failed.hook.result.current).toStrictEqual([{ championId: 100, games: 10, lastPlayed: 10_000 }]);
  });

  it("reports a failed page without the player's puuid", async () => {
    const telemetry = recordTelemetry();
    try {
      const text = "error sending request for url (https://proxy.pravik.test/v1/matches/by-puuid/EUW1/me?start=0&count=10): connect timed out";
      setup({ api_get_matches_by_puuid: { reject: text } });
      await waitFor(() => expect(telemetry.errors).toHaveLength(1));
      expect(telemetry.errors[0]).toStrictEqual({
        error: "error sending request for url (https://proxy.pravik.test/v1/matches/by-puuid/EUW1/<puuid>?start=0&count=10): connect timed out",
        properties: { query_kind: "matches", kind: "query" },
      });
    } finally {
      telemetry.restore();
    }
  });

  it("takes the first five cached pages of the plain match history", async () => {
    const client: QueryClient = createTestQueryClient();
    const pages = [0, 10, 20, 30, 40, 50].map((start) => matchPage(start));
    client.setQueryData(["matches", "EUW1", "me", "all"], { pages, pageParams: [0, 10, 20, 30, 40, 50] });
    const { fake, hook } = setup({}, { client });
    await waitFor(() => expect(hook.result.current).toHaveLength(5));
    expect(starts(fake)).toStrictEqual([]);
  });

  it("asks nothing without a role or without a client", async () => {
    const noRole = setup({}, { role: null });
    await act(() => Promise.resolve());
    expect(noRole.hook.result.current).toStrictEqual([]);
    expect(noRole.fake.calls("lcu_get_current_summoner")).toStrictEqual([]);
    noRole.hook.unmount();
    removeFakeBridge();

    const offline = setup({ lcu_is_connected: { value: false } });
    await waitFor(() => expect(offline.fake.calls("lcu_is_connected")).toHaveLength(1));
    await act(() => Promise.resolve());
    expect(offline.fake.calls("lcu_get_current_summoner")).toStrictEqual([]);
    expect(offline.hook.result.current).toStrictEqual([]);
  });
});
