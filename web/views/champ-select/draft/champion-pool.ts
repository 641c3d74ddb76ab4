// The champions the player has recently played in a role, from their match history.
import type { MatchDto, MatchParticipant, StatsRole } from "../../../bridge/types";
import type { ChampionPoolEntry } from "./types";

export const POOL_MATCHES = 50;
export const POOL_QUEUES: ReadonlySet<number> = new Set([400, 420, 430, 440, 480, 490, 700]);
export const POOL_MIN_DURATION_S = 300;

const POSITION_ROLES: Readonly<Record<string, StatsRole>> = {
  TOP: "top",
  JUNGLE: "jungle",
  MIDDLE: "middle",
  BOTTOM: "bottom",
  UTILITY: "support",
};

const positionRole = (position: unknown): StatsRole | undefined => {
  if (typeof position !== "string") return undefined;
  const key = position.toUpperCase();
  return Object.hasOwn(POSITION_ROLES, key) ? POSITION_ROLES[key] : undefined;
};

// The team position, else the position the game inferred for the player.
export function participantRole(
  participant: Pick<MatchParticipant, "teamPosition" | "individualPosition">,
): StatsRole | undefined {
  return positionRole(participant.teamPosition) ?? positionRole(participant.individualPosition);
}

const countsForPool = (match: MatchDto) =>
  match.info.gameMode === "CLASSIC" &&
  match.info.gameType === "MATCHED_GAME" &&
  POOL_QUEUES.has(match.info.queueId) &&
  match.info.gameDuration >= POOL_MIN_DURATION_S;

// Most games first, then the most recently played.
export function championPoolFromMatches(
  matches: readonly MatchDto[],
  puuid: string | undefined,
  role: StatsRole | undefined,
): ChampionPoolEntry[] {
  if (!puuid || !role) return [];
  const seen = new Set<string>();
  const pool = new Map<number, ChampionPoolEntry>();
  for (const match of matches.slice(0, POOL_MATCHES)) {
    const matchId = match.metadata?.matchId;
    if (seen.has(matchId)) continue;
    seen.add(matchId);
    if (!match.info || !countsForPool(match)) continue;
    const player = match.info.participants?.find((participant) => participant.puuid === puuid);
    if (!player || !(player.championId > 0) || player.gameEndedInEarlySurrender === true) continue;
    if (participantRole(player) !== role) continue;
    const entry = pool.get(player.championId);
    if (entry) {
      entry.games += 1;
      entry.lastPlayed = Math.max(entry.lastPlayed, match.info.gameCreation);
    } else {
      pool.set(player.championId, { championId: player.championId, games: 1, lastPlayed: match.info.gameCreation });
    }
  }
  return [...pool.values()].sort((a, b) => b.games - a.games || b.lastPlayed - a.lastPlayed);
}
