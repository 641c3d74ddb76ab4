import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { GRADE_COLORS, gradeColor, tierIndexToGrade } from "./grades";
import { LANE_ICONS } from "./icons";
import { LaneFilter } from "./lane-filter";
import { BUILD_MODES, LANE_FILTERS, RANK_OPTIONS, REGION_OPTIONS, ROLE_OPTIONS } from "./options";
import { POSITION_TO_LANE, laneToRole, roleLabel } from "./roles";

describe("tier grades", () => {
  it.each([
    [0, "S+", "text-rose-400"],
    [1, "S", "text-rose-400"],
    [2, "S-", "text-rose-400"],
    [3, "A+", "text-amber-400"],
    [4, "A", "text-amber-400"],
    [8, "B-", "text-emerald-400"],
    [9, "C+", "text-sky-400"],
    [12, "D+", "text-muted-foreground"],
    [17, "E-", "text-muted-foreground"],
    [18, "18", "text-foreground"],
    [20, "20", "text-foreground"],
    [-1, "-1", "text-foreground"],
    [2.5, "2.5", "text-foreground"],
    [Number.NaN, "NaN", "text-foreground"],
  ])("index %s is %s in %s", (index, grade, color) => {
    expect(tierIndexToGrade(index)).toBe(grade);
    expect(gradeColor(grade)).toBe(color);
  });

  it("colours by the first letter only", () => {
    expect(gradeColor("S+")).toBe(GRADE_COLORS.S);
    expect(gradeColor("")).toBe("text-foreground");
  });
});

describe("lanes and roles", () => {
  it.each([
    ["utility", "support"],
    ["top", "top"],
    ["middle", "middle"],
    ["all", undefined],
    ["support", undefined],
    ["toString", undefined],
  ])("laneToRole(%s) is %s", (lane, role) => {
    expect(laneToRole(lane)).toBe(role);
  });

  it("maps both the client's utility and the statistics support to the utility lane", () => {
    expect([POSITION_TO_LANE.support, POSITION_TO_LANE.utility, POSITION_TO_LANE.bottom]).toStrictEqual([
      "utility",
      "utility",
      "bottom",
    ]);
  });

  it("makes the role options from the lane filters", () => {
    expect(ROLE_OPTIONS.map((o) => [o.id, o.label])).toStrictEqual([
      ["all", "All roles"],
      ["top", "Top"],
      ["jungle", "Jungle"],
      ["middle", "Middle"],
      ["bottom", "Bottom"],
      ["support", "Support"],
    ]);
    expect(ROLE_OPTIONS[5]?.icon).toBe(LANE_ICONS.utility);
    expect([roleLabel("support"), roleLabel("all"), roleLabel("mid")]).toStrictEqual(["Support", "All roles", "mid"]);
  });

  it("lists the options in order", () => {
    expect(BUILD_MODES.map((o) => o.id)).toStrictEqual(["ranked", "aram", "swift"]);
    expect(LANE_FILTERS.map((o) => o.id)).toStrictEqual(["all", "top", "jungle", "middle", "bottom", "utility"]);
    expect(RANK_OPTIONS.map((o) => o.id)).toStrictEqual([
      "all",
      "1trick",
      "challenger",
      "grandmaster",
      "master",
      "diamond",
      "emerald_plus",
      "emerald",
      "platinum",
      "gold",
      "silver",
      "bronze",
      "iron",
      "unranked",
    ]);
    expect(RANK_OPTIONS[0]?.icon).toBeUndefined();
    expect(REGION_OPTIONS.map((o) => o.label).join(" ")).toBe("Global NA EUW EUNE KR JP BR LAN LAS OCE SG TR TW RU VN");
  });
});

describe("LaneFilter", () => {
  it("presses the current lane and reports every click, also on the current one", () => {
    const onChange = vi.fn();
    render(<LaneFilter value="middle" onChange={onChange} />);
    expect(screen.getByRole("button", { name: "Middle" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Top" }).getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(screen.getByRole("button", { name: "Middle" }));
    fireEvent.click(screen.getByRole("button", { name: "Utility" }));
    expect(onChange.mock.calls).toStrictEqual([["middle"], ["utility"]]);
  });
});
