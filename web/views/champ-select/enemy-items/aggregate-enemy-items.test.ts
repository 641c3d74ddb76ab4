import { describe, expect, it } from "vitest";
import type { ChampionEntry, OpponentBuildReply } from "../../../bridge/types";
import { drafted } from "../draft/fixtures";
import {
  aggregateEnemyItems,
  enemyItemEntries,
  replyHasOptions,
  teamScopeText,
  type BaseRequest,
  type EnemyItemEntry,
} from "./aggregate-enemy-items";

const champion = (id: number): ChampionEntry => ({ id, name: `Champion ${id}`, slug: `champion-${id}` });
const base: BaseRequest = { champion: champion(103), lane: "middle", tier: "emerald_plus", region: "global", patch: "15.1" };

type Option = { id: number; games: number };

function reply(opponent: number, opponentLane: string, cohort: number, slots: Record<number, Option[]>): OpponentBuildReply {
  return {
    queue: "ranked",
    champion: { id: 103 },
    opponent: { id: opponent },
    lane: "middle",
    opponentLane,
    tier: "emerald_plus",
    region: "global",
    patch: "15.1",
    evidence: { scope: "single-opponent", selection: "most-common" },
    matchup: { games: cohort },
    slots: Object.entries(slots).map(([slot, options]) => ({
      slot: Number(slot),
      options: options.map(({ id, games }) => ({
        item: { id, name: `Item ${id}` },
        games,
        winRate: 50,
        winRateInterval: [45, 55] as [number, number],
      })),
    })),
  };
}

const enemy = (cellId: number, id: number, lane: "top" | "jungle" | "middle" | "bottom" | "support", answer: unknown) => ({
  cellId,
  opponent: champion(id),
  opponentLane: lane,
  reply: answer,
});

const optionIds = (result: ReturnType<typeof aggregateEnemyItems>) =>
  result.slots.map((slot) => [slot.slot, slot.options.map((option) => option.item.id)]);

describe("aggregateEnemyItems", () => {
  it("adds each enemy's share of the matchup times its sample weight", () => {
    // 2 × (300 / 1000) × (300 / 500) = 0.36.
    const result = aggregateEnemyItems(base, [
      enemy(5, 122, "top", reply(122, "top", 1000, { 1: [{ id: 3078, games: 300 }] })),
      enemy(6, 60, "jungle", reply(60, "jungle", 1000, { 1: [{ id: 3078, games: 300 }] })),
    ]);
    expect(result.covered).toBe(2);
    expect(result.slots).toHaveLength(1);
    const [option] = result.slots[0]!.options;
    expect(option!.score).toBeCloseTo(0.36, 12);
    expect(option!.samples).toStrictEqual([
      { opponent: champion(122), lane: "top", games: 300, cohortGames: 1000 },
      { opponent: champion(60), lane: "jungle", games: 300, cohortGames: 1000 },
    ]);
  });

  it("ignores options above the cohort, counts that are no integers, ids not above 0, and slots outside 1 to 6", () => {
    const result = aggregateEnemyItems(base, [
      enemy(5, 122, "top", {
        ...reply(122, "top", 100, {
          1: [{ id: 1, games: 101 }, { id: 2, games: 2.5 }, { id: 0, games: 10 }, { id: 3, games: 0 }],
          2: [{ id: 4, games: 100 }],
          7: [{ id: 5, games: 10 }],
        }),
      }),
    ]);
    expect(optionIds(result)).toStrictEqual([[2, [4]]]);
    const halfSlot = aggregateEnemyItems(base, [enemy(5, 122, "top", reply(122, "top", 100, { 1.5: [{ id: 4, games: 10 }] }))]);
    expect(halfSlot).toStrictEqual({ covered: 0, slots: [] });
  });

  it("counts an item once per slot and enemy, and an enemy once per champion and role", () => {
    const twice = reply(122, "top", 1000, { 1: [{ id: 3078, games: 300 }, { id: 3078, games: 300 }] });
    const result = aggregateEnemyItems(base, [enemy(5, 122, "top", twice), enemy(6, 122, "top", twice)]);
    expect(result.covered).toBe(1);
    expect(result.slots[0]!.options[0]!.samples).toHaveLength(1);
    expect(result.slots[0]!.options[0]!.score).toBeCloseTo(0.18, 12);
  });

  it.each([
    ["another patch", { patch: "15.2" }],
    ["another region", { region: "euw" }],
    ["another opponent", { opponent: { id: 1 } }],
    ["another opponent lane", { opponentLane: "middle" }],
    ["figures of all opponents", { evidence: { scope: "all-opponents", selection: "most-common" } }],
    ["no matchup games", { matchup: { games: 0 } }],
    ["matchup games that are no integer", { matchup: { games: 99.5 } }],
  ])("leaves out a reply with %s", (_, change) => {
    const answer = { ...reply(122, "top", 100, { 1: [{ id: 1, games: 10 }] }), ...change };
    expect(aggregateEnemyItems(base, [enemy(5, 122, "top", answer)])).toStrictEqual({ covered: 0, slots: [] });
  });

  it("orders a slot by score, then samples, then item id, keeping three; slots ascend", () => {
    // 1001 once at 200 of 400: 0.5 × 0.5 = 0.25; 1002 twice at 200 of 800: 2 × 0.25 × 0.5 = 0.25.
    const result = aggregateEnemyItems(base, [
      enemy(5, 122, "top", reply(122, "top", 400, { 3: [{ id: 1001, games: 200 }], 1: [{ id: 7, games: 1 }] })),
      enemy(6, 60, "jungle", reply(60, "jungle", 800, { 3: [{ id: 1002, games: 200 }, { id: 1004, games: 20 }] })),
      enemy(7, 131, "middle", reply(131, "middle", 800, { 3: [{ id: 1002, games: 200 }, { id: 1003, games: 20 }] })),
    ]);
    expect(optionIds(result)).toStrictEqual([
      [1, [7]],
      [3, [1002, 1001, 1003]],
    ]);
    expect(result.covered).toBe(3);
  });
});

describe("the card's requests and scopes", () => {
  const champions = new Map([122, 60].map((id) => [id, champion(id)]));
  it("asks about enemies with a known champion and role only", () => {
    const enemies = [drafted(5, 122, "top"), drafted(6, 60, undefined), drafted(7, 999, "middle")];
    expect(enemyItemEntries(enemies, champions)).toStrictEqual<EnemyItemEntry[]>([
      { cellId: 5, opponent: champion(122), opponentLane: "top" },
    ]);
    expect(teamScopeText(103, "middle", enemies, "gold", "global", undefined)).toBe("103:middle:122:top,60:,999:middle:gold:global:");
  });

  it("finds options in one enemy's reply", () => {
    expect(replyHasOptions(reply(122, "top", 10, { 1: [] }))).toBe(false);
    expect(replyHasOptions(reply(122, "top", 10, { 1: [], 2: [{ id: 1, games: 1 }] }))).toBe(true);
    expect(replyHasOptions(undefined)).toBe(false);
  });
});
