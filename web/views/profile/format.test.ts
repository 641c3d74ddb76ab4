import { describe, expect, it } from "vitest";
import { csPerMinuteText, formatDuration, kdaText, rankColors, rankLabel, timeAgo, winRatePercent } from "./format";

describe("ranked texts", () => {
  it.each([
    [0, 0, 0],
    [81, 74, 52],
    [1, 2, 33],
    [2, 1, 67],
    [10, 0, 100],
    [0, 7, 0],
  ])("%i wins and %i losses are %i%%", (wins, losses, percent) => {
    expect(winRatePercent(wins, losses)).toBe(percent);
  });

  it.each([
    ["GOLD", "II", "GOLD II"],
    ["MASTER", "I", "MASTER"],
    ["Grandmaster", "I", "Grandmaster"],
    ["challenger", "I", "challenger"],
    ["DIAMOND", "IV", "DIAMOND IV"],
  ])("%s %s reads %s", (tier, division, label) => {
    expect(rankLabel(tier, division)).toBe(label);
  });

  it("colours the known tiers and leaves others muted without a bar", () => {
    expect(rankColors("EMERALD")).toStrictEqual({ text: "text-emerald-500", bar: "bg-emerald-500" });
    expect(rankColors("IRON")).toStrictEqual({ text: "text-stone-400", bar: "bg-stone-400" });
    for (const other of [undefined, "UNRANKED", "gold", "toString"]) {
      expect(rankColors(other)).toStrictEqual({ text: "text-muted-foreground", bar: undefined });
    }
  });
});

describe("match figures", () => {
  const now = 1_750_000_000_000;
  it.each([
    [0, "0s ago"],
    [45_000, "45s ago"],
    [59_999, "59s ago"],
    [60_000, "1m ago"],
    [90 * 60_000, "1h ago"],
    [23 * 3_600_000 + 3_599_000, "23h ago"],
    [24 * 3_600_000, "1d ago"],
    [29 * 86_400_000, "29d ago"],
    [40 * 86_400_000, "1mo ago"],
    [400 * 86_400_000, "13mo ago"],
    // A clock ahead of the player's: never a negative time.
    [-5 * 60_000, "0s ago"],
  ])("%i ms ago reads %s", (ago, text) => {
    expect(timeAgo(now - ago, now)).toBe(text);
  });

  it.each([
    [1500, "25m"],
    [1501, "25m 1s"],
    [59, "0m 59s"],
    [0, "0m"],
    [3599.6, "59m 59s"],
    [-3, "0m"],
  ])("%s seconds last %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });

  it.each([
    [7, 3, 5, "4.0 KDA"],
    [4, 0, 2, "Perfect"],
    [0, 0, 0, "Perfect"],
    [1, 3, 0, "0.3 KDA"],
    [10, 4, 7, "4.3 KDA"],
  ])("%i / %i / %i is %s", (kills, deaths, assists, text) => {
    expect(kdaText(kills, deaths, assists)).toBe(text);
  });

  it.each([
    [200, 1500, "8.0 CS/min"],
    [0, 1500, "0.0 CS/min"],
    [100, 1501, "4.0 CS/min"],
    // A game without a length has no rate, never Infinity or NaN.
    [10, 0, "— CS/min"],
    [0, 0, "— CS/min"],
  ])("%i minions in %i seconds: %s", (minions, seconds, text) => {
    expect(csPerMinuteText(minions, seconds)).toBe(text);
  });
});
