import { describe, expect, it } from "vitest";
import type { StatsRole } from "../../../bridge/types";
import { pick, row } from "./fixtures";
import { inferRoles, knownRole } from "./roles";

const lanesOf = (picks: { lane: StatsRole | undefined }[]) => picks.map((p) => p.lane);

describe("knownRole", () => {
  it.each([
    ["TOP", "top"],
    ["jungle", "jungle"],
    ["Middle", "middle"],
    ["bottom", "bottom"],
    ["UTILITY", "support"],
    ["support", "support"],
    ["", undefined],
    ["mid", undefined],
    ["constructor", undefined],
  ])("%j is %j", (position, role) => {
    expect(knownRole(position)).toBe(role);
  });
});

describe("inferRoles", () => {
  it("gives an unknown pick its most played free lane; a missing rate counts as the floor", () => {
    const rows = [row(10, "top", { laneRate: 80 }), row(10, "middle", { laneRate: 15 }), row(11, "top"), row(11, "jungle", { laneRate: 0.5 })];
    expect(lanesOf(inferRoles([pick(5, 10)], rows))).toStrictEqual(["top"]);
    // No rate in top (missing) and 0.5 in jungle: 0.5 beats the floor of 0.01.
    expect(lanesOf(inferRoles([pick(5, 11)], rows))).toStrictEqual(["jungle"]);
  });

  it("keeps known roles and reserved roles out of the free ones", () => {
    const rows = [row(10, "top", { laneRate: 80 }), row(10, "middle", { laneRate: 15 })];
    expect(lanesOf(inferRoles([pick(0, 1, "TOP"), pick(1, 10)], rows))).toStrictEqual(["top", "middle"]);
    expect(lanesOf(inferRoles([pick(1, 10)], rows, "top"))).toStrictEqual(["middle"]);
    expect(lanesOf(inferRoles([pick(1, 10)], rows, "middle"))).toStrictEqual(["top"]);
  });

  it("maximises the product of the rates over all unknown picks", () => {
    // 80 × 10 = 800 for A top and B middle; 15 × 90 = 1350 for A middle and B top.
    const rows = [
      row(10, "top", { laneRate: 80 }),
      row(10, "middle", { laneRate: 15 }),
      row(11, "top", { laneRate: 90 }),
      row(11, "middle", { laneRate: 10 }),
    ];
    expect(lanesOf(inferRoles([pick(5, 10), pick(6, 11)], rows))).toStrictEqual(["middle", "top"]);
  });

  it.each([
    ["equal rates", [row(10, "top", { laneRate: 50 }), row(10, "jungle", { laneRate: 50 }), row(11, "top", { laneRate: 50 }), row(11, "jungle", { laneRate: 50 })]],
    ["every rate at the floor", [row(10, "top", { laneRate: 0 }), row(11, "middle", { laneRate: 0.001 })]],
  ])("on a tie (%s) gives earlier picks the earlier roles", (_, rows) => {
    expect(lanesOf(inferRoles([pick(5, 10), pick(6, 11)], rows))).toStrictEqual(["top", "jungle"]);
  });

  it("leaves a pick without any tier-list row, and a pick left over when no free role remains, unknown", () => {
    const rows = [row(10, "top", { laneRate: 1 }), row(11, "support", { laneRate: 90 }), row(12, "support", { laneRate: 90 })];
    expect(lanesOf(inferRoles([pick(5, 99), pick(6, 10)], rows))).toStrictEqual([undefined, "top"]);
    const known = [pick(0, 1, "top"), pick(1, 2, "jungle"), pick(2, 3, "middle")];
    // One free role for two picks: the first in pick order takes it, whatever the second's rates.
    const lanes = lanesOf(inferRoles([...known, pick(3, 10), pick(4, 11)], rows, "bottom"));
    expect(lanes).toStrictEqual(["top", "jungle", "middle", "support", undefined]);
  });

  it("takes part with the first five picks only and ignores rates that are no numbers", () => {
    const rows = [row(10, "top", { laneRate: Number.NaN }), row(10, "jungle", { laneRate: 2 })];
    const picks = [pick(0, 1, "middle"), pick(1, 2, "bottom"), pick(2, 3, "utility"), pick(3, 10), pick(4, 4), pick(5, 5, "top")];
    const result = inferRoles(picks, rows);
    expect(result.map((p) => p.cellId)).toStrictEqual([0, 1, 2, 3, 4]);
    expect(lanesOf(result)).toStrictEqual(["middle", "bottom", "support", "jungle", undefined]);
  });
});
