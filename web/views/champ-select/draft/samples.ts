// Meta values and matchup effects from the statistics service's figures. Small samples pull a
// value towards the neutral one: n games with constant k keep n / (n + k) of it.
import type { ChampionPageReply, MatchupEntry, StatsRole, TierListRow } from "../../../bridge/types";

export const META_SAMPLE_GAMES = 500;
export const EFFECT_SAMPLE_GAMES = 200;
export const EFFECT_CLAMP = 15;

export interface MatchupSample {
  championId: number;
  winRate: number;
  games: number;
  delta2?: number | null | undefined;
}

export const clamp = (x: number, low: number, high: number) => Math.min(high, Math.max(low, x));

export const isValidPercentage = (x: unknown): x is number =>
  typeof x === "number" && Number.isFinite(x) && x >= 0 && x <= 100;

const isPositiveCount = (x: unknown): x is number => typeof x === "number" && Number.isFinite(x) && x > 0;

export const sampleWeight = (games: number, constant: number) => games / (games + constant);

// The row's win rate without the lane's own edge, pulled towards 50 for small samples.
export function normalizedMetaWinRate(row: TierListRow | undefined): number | null {
  if (!row || !isValidPercentage(row.winRate) || !Number.isFinite(row.winRateDelta) || !isPositiveCount(row.games)) {
    return null;
  }
  const normalized = row.winRate - row.winRateDelta;
  if (!isValidPercentage(normalized)) return null;
  return 50 + (normalized - 50) * sampleWeight(row.games, META_SAMPLE_GAMES);
}

// A sample takes part only with a usable win rate and a positive number of games.
export function sampleCounts(sample: MatchupSample | undefined): sample is MatchupSample {
  return sample !== undefined && isValidPercentage(sample.winRate) && isPositiveCount(sample.games);
}

// The sample-adjusted effect of a matchup or synergy entry, in percentage points.
export function matchupEffect(sample: MatchupSample | undefined): number | null {
  if (!sampleCounts(sample)) return null;
  const { delta2 } = sample;
  if (typeof delta2 !== "number" || !Number.isFinite(delta2)) return null;
  return clamp(delta2, -EFFECT_CLAMP, EFFECT_CLAMP) * sampleWeight(sample.games, EFFECT_SAMPLE_GAMES);
}

const list = <T>(value: readonly T[] | undefined | null): readonly T[] => (Array.isArray(value) ? value : []);

const hasDelta = (delta2: unknown) => delta2 !== undefined && delta2 !== null;

// The page's matchup lists against champions of one role: the role's entry of matchupsByRole, or
// the page's own lists when it has no matchupsByRole and is itself for that role.
function matchupLists(reply: ChampionPageReply, role: StatsRole): readonly MatchupEntry[] {
  if (reply.matchupsByRole !== undefined && reply.matchupsByRole !== null) {
    const byRole = Object.hasOwn(reply.matchupsByRole, role) ? reply.matchupsByRole[role] : undefined;
    return [...list(byRole?.weakAgainst), ...list(byRole?.strongAgainst)];
  }
  if (reply.lane !== role) return [];
  return [...list(reply.weakAgainst), ...list(reply.strongAgainst)];
}

function roleFigures(reply: ChampionPageReply, role: StatsRole): readonly MatchupSample[] {
  const byRole = reply.matchupStatsByRole;
  if (byRole === undefined || byRole === null || !Object.hasOwn(byRole, role)) return [];
  return list(byRole[role]);
}

const fromListEntry = (entry: MatchupEntry): MatchupSample => ({
  championId: entry.champion?.id,
  winRate: entry.winRate,
  games: entry.games,
  delta2: entry.delta2,
});

// The stats figures (a missing delta2 taken from the list entry), else the list entry; none
// unless it counts.
function sampleOf(figures: MatchupSample | undefined, entry: MatchupEntry | undefined): MatchupSample | undefined {
  const sample = figures
    ? hasDelta(figures.delta2)
      ? figures
      : { ...figures, delta2: entry?.delta2 }
    : entry
      ? fromListEntry(entry)
      : undefined;
  return sampleCounts(sample) ? sample : undefined;
}

// Every counting sample of the page against champions of `role`, by champion id; the first entry
// for a champion is the one used.
export function matchupTable(reply: ChampionPageReply | undefined, role: StatsRole | undefined): Map<number, MatchupSample> {
  const table = new Map<number, MatchupSample>();
  if (!reply || !role) return table;
  const listed = new Map<number, MatchupEntry>();
  for (const entry of matchupLists(reply, role)) {
    const id = entry?.champion?.id;
    if (typeof id === "number" && !listed.has(id)) listed.set(id, entry);
  }
  const figured = new Map<number, MatchupSample>();
  for (const figures of roleFigures(reply, role)) {
    const id = figures?.championId;
    if (typeof id === "number" && !figured.has(id)) figured.set(id, figures);
  }
  for (const id of new Set([...listed.keys(), ...figured.keys()])) {
    const sample = sampleOf(figured.get(id), listed.get(id));
    if (sample) table.set(id, sample);
  }
  return table;
}

// The sample of the page's champion against one champion in one role, when it counts.
export function findMatchup(
  reply: ChampionPageReply | undefined,
  championId: number,
  role: StatsRole | undefined,
): MatchupSample | undefined {
  if (!reply || !role) return undefined;
  const entry = matchupLists(reply, role).find((candidate) => candidate?.champion?.id === championId);
  const figures = roleFigures(reply, role).find((candidate) => candidate?.championId === championId);
  return sampleOf(figures, entry);
}
