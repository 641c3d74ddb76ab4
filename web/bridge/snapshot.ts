// What the page derives from a champion-select snapshot.
import type { BuildMode, ChampSelectSnapshot, EnemyPick, LaneFilterId } from "./types";

export const IDLE_SNAPSHOT: Readonly<ChampSelectSnapshot> = Object.freeze({
  phase: "None",
  queueId: -1,
  gameMode: "",
  localCellId: -1,
  championId: 0,
  championPickIntent: 0,
  canHoverChampion: false,
  pickLockedIn: false,
  assignedPosition: "",
  spell1Id: 0,
  spell2Id: 0,
  enemyPicks: [],
  allyPicks: [],
  bannedChampionIds: [],
  myTeamBans: [],
  theirTeamBans: [],
  unavailableChampionIds: [],
  pickableChampionIds: null,
});

// The client keeps picks and bans through these, and the page stays on its champion-select view.
export const LIVE_PHASES: ReadonlySet<string> = new Set(["ChampSelect", "GameStart", "InProgress", "Reconnect"]);

type Phased = Pick<ChampSelectSnapshot, "phase">;

export function isChampSelectPhase(snapshot: Phased): boolean {
  return snapshot.phase === "ChampSelect";
}

export function isLivePhase(snapshot: Phased): boolean {
  return LIVE_PHASES.has(snapshot.phase);
}

export function buildModeOf(snapshot: Pick<ChampSelectSnapshot, "gameMode" | "queueId">): BuildMode {
  if (snapshot.gameMode === "ARAM" || snapshot.queueId === 450 || snapshot.queueId === 720) return "aram";
  if (snapshot.queueId === 480) return "swift";
  return "ranked";
}

// The picked champion, else the hovered one; 0 is none.
export function selectedChampionId(snapshot: Pick<ChampSelectSnapshot, "championId" | "championPickIntent">): number {
  return snapshot.championId !== 0 ? snapshot.championId : snapshot.championPickIntent;
}

export function shouldShowBuild(snapshot: ChampSelectSnapshot, showHoverBuild = false): boolean {
  if (selectedChampionId(snapshot) === 0 || !isLivePhase(snapshot)) return false;
  return (
    showHoverBuild ||
    snapshot.phase !== "ChampSelect" ||
    snapshot.pickLockedIn ||
    (!snapshot.canHoverChampion && snapshot.championId > 0)
  );
}

const POSITIONS: Readonly<Record<string, LaneFilterId>> = {
  top: "top",
  jungle: "jungle",
  middle: "middle",
  bottom: "bottom",
  utility: "utility",
  support: "utility",
};

export function positionOf(assignedPosition: string): LaneFilterId {
  return POSITIONS[assignedPosition.toLowerCase()] ?? "all";
}

function samePicks(a: readonly EnemyPick[] = [], b: readonly EnemyPick[] = []): boolean {
  return (
    a.length === b.length &&
    a.every(
      (pick, i) =>
        pick.cellId === b[i]?.cellId &&
        pick.championId === b[i]?.championId &&
        pick.assignedPosition === b[i]?.assignedPosition,
    )
  );
}

function sameIds(a: readonly number[] | null = [], b: readonly number[] | null = []): boolean {
  if (a === null || b === null) return a === b;
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

export function sameSnapshot(a: ChampSelectSnapshot, b: ChampSelectSnapshot): boolean {
  return (
    a.phase === b.phase &&
    a.queueId === b.queueId &&
    a.gameMode === b.gameMode &&
    a.localCellId === b.localCellId &&
    a.championId === b.championId &&
    a.championPickIntent === b.championPickIntent &&
    a.canHoverChampion === b.canHoverChampion &&
    a.pickLockedIn === b.pickLockedIn &&
    a.assignedPosition === b.assignedPosition &&
    a.spell1Id === b.spell1Id &&
    a.spell2Id === b.spell2Id &&
    samePicks(a.allyPicks, b.allyPicks) &&
    samePicks(a.enemyPicks, b.enemyPicks) &&
    sameIds(a.bannedChampionIds, b.bannedChampionIds) &&
    sameIds(a.myTeamBans, b.myTeamBans) &&
    sameIds(a.theirTeamBans, b.theirTeamBans) &&
    sameIds(a.unavailableChampionIds, b.unavailableChampionIds) &&
    sameIds(a.pickableChampionIds, b.pickableChampionIds)
  );
}
