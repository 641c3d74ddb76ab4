import { describe, expect, it } from "vitest";
import type { ChampionEntry } from "../../../bridge/types";
import { drafted, figures, page, row, synergy } from "./fixtures";
import { suggestPicks, type SuggestPicksInput } from "./suggest-picks";
import type { ChampionPoolEntry } from "./types";

const champions = new Map<number, ChampionEntry>(
  [1, 2, 3, 4, 5, 6, 10, 11, 20].map((id) => [id, { id, name: `Champion ${id}`, slug: `champion-${id}` }]),
);

// Middle meta values: 1 → 51, 2 → 50, 3 → 49 (each 500 games); 4 has no games.
const rows = [
  row(1, "middle", { winRate: 53, winRateDelta: 1 }),
  row(2, "middle", { winRate: 51, winRateDelta: 1 }),
  row(3, "middle", { winRate: 49, winRateDelta: 1 }),
  row(4, "middle", { games: 0 }),
  row(5, "top", { winRate: 60 }),
];

// The middle enemy's page: it gains 2 (4 × 200 / 400) against 1 and loses 3 against 3.
const midEnemy = drafted(7, 10, "middle", {
  data: page(10, "middle", { matchupStatsByRole: { middle: [figures(1, 4), figures(3, -6)] } }),
});
const topEnemy = drafted(8, 11, "top");

const input = (fields: Partial<SuggestPicksInput>): SuggestPicksInput => ({
  role: "middle",
  rows,
  champions,
  enemies: [],
  allies: [],
  pool: [],
  unavailableIds: [],
  pickableIds: null,
  favorableOnly: false,
  ...fields,
});

const played = (championId: number, games: number): ChampionPoolEntry => ({ championId, games, lastPlayed: 1 });
const scores = (fields: Partial<SuggestPicksInput>) =>
  suggestPicks(input(fields)).map((s) => [s.champion.id, Number(s.score.toFixed(4))]);

describe("suggestPicks", () => {
  it("ranks by meta alone before the draft reveals; a pool champion without any figure is never suggested", () => {
    expect(scores({})).toStrictEqual([
      [1, 55],
      [2, 50],
      [3, 45],
    ]);
    // 5 has no middle row, no matchup and no synergy; 2 gets 4 × 5 / 10 = 2 for five games.
    expect(scores({ pool: [played(5, 20), played(2, 5)] })).toStrictEqual([
      [1, 55],
      [2, 52],
      [3, 45],
    ]);
  });

  it("weighs matchups by role, dividing the score's part by every enemy's weight", () => {
    const [cass, , ahri] = suggestPicks(input({ enemies: [midEnemy, topEnemy] }));
    // 3: 45 + 4 × (3 × 2) / 3 = 53; 1: 55 + 4 × (−2 × 2) / 3.
    expect(cass).toMatchObject({ matchupDelta: 3, matchups: 1, opponents: 2, synergyDelta: null, teammates: 0 });
    expect(cass!.score).toBeCloseTo(53, 10);
    expect(ahri).toMatchObject({ matchupDelta: -2, matchups: 1, metaWinRate: 51 });
    expect(ahri!.score).toBeCloseTo(55 - 16 / 3, 10);
    expect(scores({ enemies: [midEnemy, topEnemy] }).map(([id]) => id)).toStrictEqual([3, 2, 1]);
  });

  it("averages synergies over the teammates with data but scores them over every teammate", () => {
    const ally = drafted(1, 20, "top", {
      synergy: synergy("top", { middle: [{ championId: 2, winRate: 52, games: 200, delta2: 2 }] }),
    });
    const brand = suggestPicks(input({ allies: [ally, drafted(2, 6, "jungle")] })).find((s) => s.champion.id === 2);
    // One effect of 1 over two teammates: the delta reads 1, the score gets 4 × 1 / 2.
    expect(brand).toMatchObject({ champion: { id: 2 }, synergyDelta: 1, synergies: 1, teammates: 2 });
    expect(brand!.score).toBeCloseTo(52, 10);
  });

  it("leaves out unavailable, enemy and teammate champions, and keeps to the pickable ones", () => {
    expect(scores({ unavailableIds: [1] }).map(([id]) => id)).toStrictEqual([2, 3]);
    expect(scores({ enemies: [drafted(7, 3, "top")], allies: [drafted(1, 2, "top")] }).map(([id]) => id)).toStrictEqual([1]);
    expect(scores({ pickableIds: [2, 99] }).map(([id]) => id)).toStrictEqual([2]);
    expect(scores({ pickableIds: [] })).toStrictEqual([]);
  });

  it("drops pool champions without a favourable matchup only when favorableOnly is on", () => {
    const pool = [played(1, 5), played(3, 5)];
    const enemies = [midEnemy, topEnemy];
    expect(scores({ pool, enemies, favorableOnly: true })).toStrictEqual([
      [3, 55],
      [2, 50],
    ]);
    expect(scores({ pool, enemies, favorableOnly: false })).toStrictEqual([
      [3, 55],
      [1, Number((55 - 16 / 3 + 2).toFixed(4))],
      [2, 50],
    ]);
  });

  it("breaks ties by the number of matchups and synergies, then by the lower id", () => {
    const even = [6, 2, 1].map((cid) => row(cid, "middle", { winRate: 51, winRateDelta: 1 }));
    // An effect of 0 still counts as a matchup.
    const enemy = drafted(7, 10, "top", { data: page(10, "top", { matchupStatsByRole: { middle: [figures(6, 0)] } }) });
    expect(scores({ rows: even, enemies: [enemy] })).toStrictEqual([
      [6, 50],
      [1, 50],
      [2, 50],
    ]);
  });

  it("clamps the score to 0 to 100 and keeps eight", () => {
    const many = Array.from({ length: 10 }, (_, i) => row(100 + i, "middle", { winRate: 50 + i }));
    const wide = new Map([...champions, ...many.map((r) => [r.cid, { id: r.cid, name: r.name, slug: r.slug }] as const)]);
    const kept = suggestPicks(input({ rows: many, champions: wide }));
    expect(kept.map((s) => s.champion.id)).toStrictEqual([109, 108, 107, 106, 105, 104, 103, 102]);
    const extremes = [row(1, "middle", { winRate: 100, games: 1e9 }), row(2, "middle", { winRate: 0, games: 1e9 })];
    expect(scores({ rows: extremes })).toStrictEqual([
      [1, 100],
      [2, 0],
    ]);
  });
});
