import { describe, expect, it } from "vitest";
import type { MatchupEntry } from "../../../bridge/types";
import { figures, page, row } from "./fixtures";
import { formatDelta } from "./format";
import { findMatchup, matchupEffect, normalizedMetaWinRate } from "./samples";

describe("normalizedMetaWinRate", () => {
  it.each([
    // 53 − 1 = 52, two points above 50 kept at 500 / (500 + 500).
    ["a row", { winRate: 53, winRateDelta: 1, games: 500 }, 51],
    ["a large sample keeps more", { winRate: 53, winRateDelta: 1, games: 1500 }, 51.5],
    ["a negative delta", { winRate: 48, winRateDelta: -2, games: 500 }, 50],
    ["below the line", { winRate: 46, winRateDelta: 0, games: 4500 }, 46.4],
    ["a win rate above 100", { winRate: 101, winRateDelta: 0, games: 500 }, null],
    ["a delta that is no number", { winRate: 50, winRateDelta: Number.NaN, games: 500 }, null],
    ["no games", { winRate: 50, winRateDelta: 0, games: 0 }, null],
    ["a normalised rate below 0", { winRate: 2, winRateDelta: 3, games: 500 }, null],
  ])("%s", (_, fields, expected) => {
    const value = normalizedMetaWinRate(row(1, "top", fields));
    if (expected === null) expect(value).toBeNull();
    else expect(value).toBeCloseTo(expected, 10);
  });

  it("has no value without a row", () => {
    expect(normalizedMetaWinRate(undefined)).toBeNull();
  });
});

const entry = (id: number, delta2: number | undefined, games = 300, winRate = 47): MatchupEntry => ({
  champion: { id, name: `Champion ${id}`, slug: `champion-${id}` },
  winRate,
  games,
  ...(delta2 === undefined ? {} : { delta2 }),
});

describe("findMatchup", () => {
  const byRole = page(1, "top", {
    matchupStatsByRole: { middle: [figures(7, undefined, 300, 47), figures(8, 2, 100, 52)] },
    matchupsByRole: { middle: { weakAgainst: [entry(7, -3), entry(9, 1)], strongAgainst: [entry(8, 5), entry(9, 4)] } },
    weakAgainst: [entry(10, 6)],
  });

  it.each([
    ["figures take a missing delta from the lists", 7, "middle", { championId: 7, winRate: 47, games: 300, delta2: -3 }],
    ["figures keep their own delta", 8, "middle", { championId: 8, winRate: 52, games: 100, delta2: 2 }],
    ["a list entry alone, weak before strong", 9, "middle", { championId: 9, winRate: 47, games: 300, delta2: 1 }],
    ["the root lists are ignored beside matchupsByRole", 10, "top", undefined],
    ["another role has nothing", 7, "jungle", undefined],
    ["no role, no sample", 7, undefined, undefined],
  ] as const)("%s", (_, id, role, expected) => {
    expect(findMatchup(byRole, id, role)).toStrictEqual(expected);
  });

  it("reads the page's own lists only for the page's own lane", () => {
    const plain = page(1, "middle", { weakAgainst: [entry(10, 6)], strongAgainst: [entry(11, -2)] });
    expect(findMatchup(plain, 11, "middle")).toStrictEqual({ championId: 11, winRate: 47, games: 300, delta2: -2 });
    expect(findMatchup(plain, 10, "top")).toBeUndefined();
  });

  it("drops samples without games or a usable win rate, and answers nothing without a page", () => {
    const poor = page(1, "top", { matchupStatsByRole: { top: [figures(2, 3, 0), figures(3, 3, 100, 140)] } });
    expect(findMatchup(poor, 2, "top")).toBeUndefined();
    expect(findMatchup(poor, 3, "top")).toBeUndefined();
    expect(findMatchup(undefined, 2, "top")).toBeUndefined();
  });
});

describe("matchupEffect", () => {
  it.each([
    ["half kept at 200 games", figures(1, 6, 200), 3],
    ["clamped to 15 before shrinking", figures(1, 30, 600), 11.25],
    ["clamped to −15", figures(1, -20, 200), -7.5],
    ["no delta", figures(1, undefined, 200), null],
    ["a delta that is no number", figures(1, Number.POSITIVE_INFINITY, 200), null],
    ["a sample that does not count", figures(1, 5, 200, -1), null],
  ])("%s", (_, sample, expected) => {
    expect(matchupEffect(sample)).toBe(expected);
  });
});

describe("formatDelta", () => {
  it.each([
    [null, "—"],
    [2.34, "+2.3"],
    [3, "+3.0"],
    [0, "0.0"],
    [-1.2, "-1.2"],
  ])("%j reads %j", (value, text) => {
    expect(formatDelta(value)).toBe(text);
  });
});
