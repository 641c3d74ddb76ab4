import { describe, expect, it } from "vitest";
import type { ChampionFigures, StatsRole, TierListRow } from "../../../bridge/types";
import { compareTeams, damageMix } from "./compare-teams";
import { drafted, figures, page, row } from "./fixtures";
import { ROLES } from "./roles";
import { estimateText } from "./team-matchup-card";
import type { DraftPick } from "./types";

const OURS = [1, 2, 3, 4, 5];
const THEIRS = [11, 12, 13, 14, 15];
const laneOf = (id: number) => ROLES[(id % 10) - 1]!;

// Meta rows at 500 games: the meta value is halfway between 50 and the win rate.
const rowsFor = (winRates: Record<number, number>): TierListRow[] =>
  Object.entries(winRates).map(([id, winRate]) => row(Number(id), laneOf(Number(id)), { winRate }));
const metaRows = (ours: number, theirs: number) =>
  rowsFor(Object.fromEntries([...OURS.map((id) => [id, ours]), ...THEIRS.map((id) => [id, theirs])]));

// A pick whose page has a figure (delta2 at 200 games: half of it counts) against each given champion.
function team(
  ids: readonly number[],
  deltas: (opponent: number) => number | undefined,
  opponents: readonly number[],
  stats: Partial<ChampionFigures> = {},
): DraftPick[] {
  return ids.map((id) => {
    const byRole: Record<string, ReturnType<typeof figures>[]> = {};
    for (const opponent of opponents) {
      const delta = deltas(opponent);
      if (delta !== undefined) (byRole[laneOf(opponent)] ??= []).push(figures(opponent, delta));
    }
    const base = page(id, laneOf(id));
    return drafted(id, id, laneOf(id), {
      data: { ...base, stats: { ...base.stats, ...stats }, matchupStatsByRole: byRole },
    });
  });
}

const evenTeam = (ids: readonly number[], opponents: readonly number[]) => team(ids, () => 0, opponents);

describe("compareTeams", () => {
  it("estimates a positive edge: meta gap plus half the pairing sum over 30", () => {
    // Ours 51 each, theirs 50: a gap of 1. Top against top gains 2 at weight 2: a pairing sum of 4.
    const ours = OURS.map((id) => team([id], (o) => (id === 1 && o === 11 ? 4 : 0), THEIRS)[0]!);
    const result = compareTeams(ours, evenTeam(THEIRS, []), metaRows(52, 50));
    expect(result).toMatchObject({ estimate: 51, complete: true, matchupCoverage: 1 });
    // Ours: (55 × 0.55 + (50 + 5 × 4 / 30) × 0.35) / 0.9 = 53.3; theirs the same with 50 and −4 / 30.
    expect(result.ours).toMatchObject({ score: 53, metaCovered: 5 });
    expect(result.theirs).toMatchObject({ score: 50, metaCovered: 5 });
  });

  it("estimates a negative edge the same way, rounding away from 50", () => {
    const ours = OURS.map((id) => team([id], (o) => (id === 1 && o === 11 ? -4 : 0), THEIRS)[0]!);
    const result = compareTeams(ours, evenTeam(THEIRS, []), metaRows(48, 50));
    expect(result.estimate).toBe(49);
    expect(result.ours.score).toBe(47);
    expect(result.theirs.score).toBe(50);
  });

  it.each([
    // One pick at 52.5 (55 at 500 games), every other at 50, every pairing even.
    ["an edge of exactly 0.5 gives 51", 1, 51],
    ["an edge of exactly −0.5 gives 49", 11, 49],
  ])("%s", (_, strong, estimate) => {
    const rates: Record<number, number> = Object.fromEntries([...OURS, ...THEIRS].map((id) => [id, id === strong ? 55 : 50]));
    const result = compareTeams(evenTeam(OURS, THEIRS), evenTeam(THEIRS, OURS), rowsFor(rates));
    expect(result.estimate).toBe(estimate);
  });

  it("never leaves 35 to 65", () => {
    const rows = [...OURS, ...THEIRS].map((id) => row(id, laneOf(id), { winRate: id < 10 ? 100 : 0, games: 1e6 }));
    expect(compareTeams(evenTeam(OURS, THEIRS), evenTeam(THEIRS, []), rows).estimate).toBe(65);
    expect(compareTeams(evenTeam(THEIRS, OURS), evenTeam(OURS, []), rows).estimate).toBe(35);
  });

  it("averages both sides' views of a pairing, or takes the one side that has it", () => {
    const rows = metaRows(50, 50);
    // Ours gains 2 against 11; 11's page has it losing 2 against ours: (2 − (−2)) / 2 = 2 at weight 2.
    const both = compareTeams(
      [team([1], (o) => (o === 11 ? 4 : undefined), [11])[0]!],
      [team([11], (o) => (o === 1 ? -4 : undefined), [1])[0]!],
      rows,
    );
    expect(both.ours.score).toBe(Math.round((50 * 0.55 + (50 + 5 * 2) * 0.35) / 0.9));
    const theirsOnly = compareTeams([drafted(1, 1, "top")], [team([11], () => 4, [1])[0]!], rows);
    // Only their gain of 2: −2 for ours.
    expect(theirsOnly.ours.score).toBe(Math.round((50 * 0.55 + 40 * 0.35) / 0.9));
    expect(theirsOnly.theirs.score).toBe(Math.round((50 * 0.55 + 60 * 0.35) / 0.9));
    expect(theirsOnly.matchupCoverage).toBe(1);
  });

  it("needs 60% of the pairing weight covered, ten picks and every meta value", () => {
    const rows = metaRows(52, 50);
    // Same-role pairs give 10 of 30; each other pair covered adds 1.
    const covering = (extra: number) =>
      OURS.map((id) => {
        const others = THEIRS.filter((o) => laneOf(o) !== laneOf(id));
        const allowed = new Set([id + 10, ...others.slice(0, Math.max(0, Math.min(4, extra - 4 * (id - 1))))]);
        return team([id], (o) => (allowed.has(o) ? 0 : undefined), THEIRS)[0]!;
      });
    const enough = compareTeams(covering(8), evenTeam(THEIRS, []), rows);
    expect(enough.matchupCoverage).toBeCloseTo(0.6, 10);
    expect(enough.estimate).toBe(51);
    const short = compareTeams(covering(7), evenTeam(THEIRS, []), rows);
    expect(short.matchupCoverage).toBeCloseTo(17 / 30, 10);
    expect(short).toMatchObject({ estimate: null, complete: true });
    expect(estimateText(short)).toBe("Not enough matchup data yet.");

    const four = compareTeams(evenTeam(OURS, THEIRS), evenTeam(THEIRS.slice(0, 4), []), rows);
    expect(four).toMatchObject({ estimate: null, complete: false });
    expect(estimateText(four)).toBe("Complete both drafts to estimate.");

    const unknownMeta = compareTeams(evenTeam(OURS, THEIRS), evenTeam(THEIRS, []), rows.filter((r) => r.cid !== 15));
    expect(unknownMeta.estimate).toBeNull();
    expect(unknownMeta.theirs.metaCovered).toBe(4);
    expect(estimateText({ estimate: 57, complete: true })).toBe("Your team 57% · Enemy 43%");
  });

  it("takes the page's own average when the tier list has no row, and has no score without any meta value", () => {
    const pick = team([1], () => undefined, [], { gameAverageWinRate: 54, games: 500 })[0]!;
    // 50 + 4 × 500 / 1000 = 52: a meta part of 60 alone.
    expect(compareTeams([pick], [], []).ours).toMatchObject({ score: 60, metaCovered: 1 });
    const none = compareTeams([drafted(1, 1, undefined)], [drafted(11, 11, undefined)], []);
    expect(none).toMatchObject({ ours: { score: null, metaCovered: 0 }, estimate: null, matchupCoverage: 0 });
  });

  it("adds the damage balance only when every pick of the side has damage data", () => {
    const damage = { physical: 50, magic: 50, true: 0 };
    const withDamage = (picks: DraftPick[]) =>
      picks.map((p) => ({ ...p, data: { ...p.data!, stats: { ...p.data!.stats, damage } } }));
    const ours = withDamage(OURS.map((id) => team([id], (o) => (id === 1 && o === 11 ? 4 : 0), THEIRS)[0]!));
    const rows = metaRows(52, 50);
    // 55 × 0.55 + 50.67 × 0.35 + 100 × 0.10.
    expect(compareTeams(ours, evenTeam(THEIRS, []), rows).ours.score).toBe(58);
    const oneMissing = ours.map((p, i) => (i === 4 ? { ...p, data: page(p.championId, p.lane!, { matchupStatsByRole: p.data!.matchupStatsByRole }) } : p));
    const side = compareTeams(oneMissing, evenTeam(THEIRS, []), rows).ours;
    expect(side.score).toBe(53);
    expect(side.damage).toMatchObject({ covered: 4, picked: 5 });
  });
});

describe("damageMix", () => {
  const withDamage = (id: number, damage: { physical: number; magic: number; true: number } | undefined) => {
    const base = page(id, "top");
    return drafted(id, id, "top" as StatsRole, { data: { ...base, stats: { ...base.stats, damage } } });
  };

  it("weighs each pick by its damage output and counts the picks with data", () => {
    const mix = damageMix([
      withDamage(1, { physical: 6000, magic: 2000, true: 2000 }),
      withDamage(2, { physical: 0, magic: 10000, true: 0 }),
      withDamage(3, undefined),
      withDamage(4, { physical: -1, magic: 10, true: 0 }),
      withDamage(5, { physical: 0, magic: 0, true: 0 }),
      drafted(6, 6, undefined),
    ]);
    expect(mix.covered).toBe(2);
    expect(mix.picked).toBe(6);
    expect(mix.percentages!.physical).toBeCloseTo(30, 10);
    expect(mix.percentages!.magic).toBeCloseTo(60, 10);
    expect(mix.percentages!.true).toBeCloseTo(10, 10);
  });

  it("has no percentages without data", () => {
    expect(damageMix([withDamage(1, undefined)])).toStrictEqual({ percentages: null, covered: 0, picked: 1 });
    expect(damageMix([])).toStrictEqual({ percentages: null, covered: 0, picked: 0 });
  });
});
