// Small builders of statistics replies and picks for the draft analysis tests.
import type {
  ChampionPageReply,
  EnemyPick,
  MatchupFigures,
  StatsRole,
  SynergyEntry,
  SynergyReply,
  TierListRow,
} from "../../../bridge/types";
import type { DraftPick } from "./types";

export function row(cid: number, lane: StatsRole, fields: Partial<TierListRow> = {}): TierListRow {
  return {
    rank: 1,
    cid,
    name: `Champion ${cid}`,
    slug: `champion-${cid}`,
    tier: 3,
    lane,
    winRate: 50,
    winRateDelta: 0,
    pickRate: 5,
    banRate: 1,
    games: 500,
    ...fields,
  };
}

export const pick = (cellId: number, championId: number, assignedPosition = ""): EnemyPick => ({
  cellId,
  championId,
  assignedPosition,
});

export function page(
  championId: number,
  lane: StatsRole,
  fields: Partial<ChampionPageReply> = {},
): ChampionPageReply {
  return {
    champion: { id: championId, name: `Champion ${championId}` },
    stats: { winRate: 50, pickRate: 5, banRate: 1, rank: 1, rankTotal: 50, games: 1000 },
    queue: "ranked",
    lane,
    tier: "emerald_plus",
    region: "global",
    patch: "15.1",
    primaryRunes: { tree: { id: 8100 }, keystone: { id: 8112 }, runes: [] },
    secondaryRunes: { tree: { id: 8300 }, runes: [] },
    statMods: { offense: { id: 5008 }, flex: { id: 5008 }, defense: { id: 5011 } },
    ...fields,
  };
}

export const figures = (championId: number, delta2: number | undefined, games = 200, winRate = 50): MatchupFigures => ({
  championId,
  winRate,
  games,
  ...(delta2 === undefined ? {} : { delta2 }),
});

export function drafted(
  cellId: number,
  championId: number,
  lane: StatsRole | undefined,
  extra: Partial<DraftPick> = {},
): DraftPick {
  return { cellId, championId, assignedPosition: lane ?? "", lane, ...extra };
}

export function synergy(lane: StatsRole, byRole: Record<string, SynergyEntry[]>, championId = 0): SynergyReply {
  return {
    queue: "ranked",
    champion: { id: championId },
    lane,
    tier: "emerald_plus",
    region: "global",
    patch: "15.1",
    synergyStatsByRole: byRole,
  };
}
