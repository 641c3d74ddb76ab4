import { describe, expect, it } from "vitest";
import {
  IDLE_SNAPSHOT,
  buildModeOf,
  isLivePhase,
  positionOf,
  sameSnapshot,
  selectedChampionId,
  shouldShowBuild,
} from "./snapshot";
import type { ChampSelectSnapshot } from "./types";

const snap = (changes: Partial<ChampSelectSnapshot>): ChampSelectSnapshot => ({ ...IDLE_SNAPSHOT, ...changes });

describe("buildModeOf", () => {
  it.each([
    [{ gameMode: "ARAM", queueId: 420 }, "aram"],
    [{ queueId: 450 }, "aram"],
    [{ queueId: 720 }, "aram"],
    [{ queueId: 480 }, "swift"],
    [{ gameMode: "CLASSIC", queueId: 420 }, "ranked"],
    [{}, "ranked"],
  ])("%o is %s", (changes, mode) => {
    expect(buildModeOf(snap(changes))).toBe(mode);
  });
});

describe("shouldShowBuild", () => {
  const live = ["ChampSelect", "GameStart", "InProgress", "Reconnect"];

  it("is false without a selected champion in every phase", () => {
    for (const phase of [...live, "None", "Lobby"]) {
      expect(shouldShowBuild(snap({ phase }), true)).toBe(false);
    }
  });

  it.each([
    ["after champion select", { phase: "InProgress", championId: 1 }, false, true],
    ["outside the live phases", { phase: "Lobby", championId: 1 }, true, false],
    ["while hovering in champion select", { phase: "ChampSelect", championPickIntent: 5, canHoverChampion: true }, false, false],
    ["while hovering with the hover setting", { phase: "ChampSelect", championPickIntent: 5, canHoverChampion: true }, true, true],
    ["once locked in", { phase: "ChampSelect", championId: 5, pickLockedIn: true }, false, true],
    ["with a champion and no open pick", { phase: "ChampSelect", championId: 5, canHoverChampion: false }, false, true],
    ["with a champion and an open pick", { phase: "ChampSelect", championId: 5, canHoverChampion: true }, false, false],
  ])("%s", (_case, changes, showHoverBuild, shown) => {
    expect(shouldShowBuild(snap(changes), showHoverBuild)).toBe(shown);
  });
});

describe("snapshot reading", () => {
  it("selects the pick, else the hover", () => {
    expect(selectedChampionId(snap({ championId: 3, championPickIntent: 4 }))).toBe(3);
    expect(selectedChampionId(snap({ championPickIntent: 4 }))).toBe(4);
  });

  it("counts exactly the four live phases", () => {
    expect(["ChampSelect", "GameStart", "InProgress", "Reconnect", "None", "EndOfGame", "champselect"].map((phase) => isLivePhase({ phase }))).toStrictEqual([
      true,
      true,
      true,
      true,
      false,
      false,
      false,
    ]);
  });

  it.each([
    ["SUPPORT", "utility"],
    ["utility", "utility"],
    ["Top", "top"],
    ["middle", "middle"],
    ["", "all"],
    ["mid", "all"],
  ])("position %j is lane %s", (position, lane) => {
    expect(positionOf(position)).toBe(lane);
  });
});

describe("sameSnapshot", () => {
  const base = snap({
    phase: "ChampSelect",
    enemyPicks: [{ cellId: 5, championId: 1, assignedPosition: "top" }],
    pickableChampionIds: [1, 2],
  });

  it.each([
    ["an equal copy", structuredClone(base), true],
    ["missing lists read as empty", { ...structuredClone(base), allyPicks: undefined, myTeamBans: undefined }, true],
    ["another pick position", { ...base, enemyPicks: [{ cellId: 5, championId: 1, assignedPosition: "jungle" }] }, false],
    ["a longer pick list", { ...base, enemyPicks: [...base.enemyPicks, { cellId: 6, championId: 2, assignedPosition: "" }] }, false],
    ["pickable ids null against a list", { ...base, pickableChampionIds: null }, false],
    ["pickable ids in another order", { ...base, pickableChampionIds: [2, 1] }, false],
    ["another spell", { ...base, spell2Id: 4 }, false],
  ])("%s: %s", (_case, other, same) => {
    expect(sameSnapshot(base, other as ChampSelectSnapshot)).toBe(same);
  });

  it("treats two null pickable lists as equal", () => {
    expect(sameSnapshot(IDLE_SNAPSHOT, snap({}))).toBe(true);
  });
});
