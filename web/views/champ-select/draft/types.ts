// The records of the draft analysis: plain data computed from the snapshot and the statistics.
import type { ChampionEntry, ChampionPageReply, StatsRole, SynergyReply } from "../../../bridge/types";

// A pick of either team with the role it was given or inferred to have.
export interface DraftPick {
  cellId: number;
  championId: number;
  assignedPosition: string;
  lane: StatsRole | undefined;
  // The champion page of this champion in this role, when one answers exactly that.
  data?: ChampionPageReply | undefined;
  // Teammates only: the synergy reply for this teammate, when one answers exactly its request.
  synergy?: SynergyReply | undefined;
}

export interface ChampionPoolEntry {
  championId: number;
  games: number;
  // The newest gameCreation, milliseconds since the epoch.
  lastPlayed: number;
}

export interface PickSuggestion {
  champion: ChampionEntry;
  // 0 to 100, not rounded.
  score: number;
  metaWinRate: number | null;
  matchupDelta: number | null;
  // Enemies with a matchup effect for this champion, of `opponents`.
  matchups: number;
  opponents: number;
  synergyDelta: number | null;
  // Teammates with a synergy effect for this champion, of `teammates`.
  synergies: number;
  teammates: number;
  played: ChampionPoolEntry | undefined;
}

export interface DamageMix {
  percentages: { physical: number; magic: number; true: number } | null;
  covered: number;
  picked: number;
}

export interface TeamSide {
  score: number | null;
  damage: DamageMix;
  metaCovered: number;
}

export interface TeamComparison {
  ours: TeamSide;
  theirs: TeamSide;
  // The player's team's side, in percent.
  estimate: number | null;
  complete: boolean;
  matchupCoverage: number;
}
