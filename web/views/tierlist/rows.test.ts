import { describe, expect, it } from "vitest";
import type { TierListRow } from "../../bridge/types";
import { captionText, groupedText, matchingRows, nextSort, percentText, signedDelta, sortRows, type SortKey } from "./rows";

const row = (name: string, slug: string, winRate: number, lane = "middle"): TierListRow => ({
  rank: 0,
  cid: 1,
  name,
  slug,
  tier: 0,
  lane,
  winRate,
  winRateDelta: 0,
  pickRate: 0,
  banRate: 0,
  games: 0,
});

describe("header clicks", () => {
  it.each<[SortKey, "asc" | "desc"]>([
    ["rank", "asc"],
    ["name", "asc"],
    ["lane", "asc"],
    ["tier", "desc"],
    ["winRate", "desc"],
    ["winRateDelta", "desc"],
    ["pickRate", "desc"],
    ["banRate", "desc"],
    ["games", "desc"],
  ])("a new key %s starts %s, and the same key flips", (key, first) => {
    const chosen = nextSort({ key: key === "rank" ? "name" : "rank", direction: "asc" }, key);
    expect(chosen).toStrictEqual({ key, direction: first });
    expect(nextSort(chosen, key).direction).toBe(first === "asc" ? "desc" : "asc");
  });
});

describe("rows", () => {
  const rows = [row("Ahri", "ahri", 52), row("Wukong", "monkeyking", 50), row("Ezreal", "ezreal", 52, "bottom"), row("Zed", "zed", 48)];

  it("sort numbers as numbers and texts by the locale's collation", () => {
    expect(sortRows([row("b", "b", 10), row("a", "a", 9), row("c", "c", 100)], { key: "winRate", direction: "asc" }).map((r) => r.winRate)).toStrictEqual([9, 10, 100]);
    expect(sortRows([row("éclair", "e", 1), row("Zed", "z", 1), row("ahri", "a", 1)], { key: "name", direction: "asc" }).map((r) => r.name)).toStrictEqual(["ahri", "éclair", "Zed"]);
  });

  it("sort descending as the ascending order reversed, equal values included", () => {
    const asc = sortRows(rows, { key: "winRate", direction: "asc" }).map((r) => r.name);
    expect(asc).toStrictEqual(["Zed", "Wukong", "Ahri", "Ezreal"]);
    expect(sortRows(rows, { key: "winRate", direction: "desc" }).map((r) => r.name)).toStrictEqual([...asc].reverse());
  });

  it.each([
    ["", 4],
    ["   ", 4],
    ["AHRI", 1],
    [" monkey ", 1],
    ["Z", 2],
    ["xyz", 0],
  ])("the search %j keeps %i rows", (search, count) => {
    expect(matchingRows(rows, search)).toHaveLength(count);
  });
});

describe("figures", () => {
  it.each([
    [1.5, 2, "+1.50", "up"],
    [-0.256, 2, "-0.26", "down"],
    [0, 2, "0.00", "flat"],
    [2, 1, "+2.0", "up"],
    [Number.NaN, 2, "—", "flat"],
  ])("a change of %s with %i decimals is %s (%s)", (value, decimals, text, tone) => {
    expect(signedDelta(value, decimals)).toStrictEqual({ text, tone });
  });

  it("shows a figure the service did not send as a dash", () => {
    expect(percentText(52.456)).toBe("52.46%");
    expect(percentText(undefined as unknown as number)).toBe("—");
    expect(groupedText(Number.POSITIVE_INFINITY)).toBe("—");
  });

  it.each([
    [{ totalGames: 1234567, avgWinRate: 50.5 }, "1,234,567 games · avg win rate 50.50%"],
    [{ totalGames: 10 }, null],
    [{ avgWinRate: 50 }, null],
    [{}, null],
    [undefined, null],
  ])("the caption of %j is %s", (reply, text) => {
    expect(captionText(reply)).toBe(text);
  });
});
