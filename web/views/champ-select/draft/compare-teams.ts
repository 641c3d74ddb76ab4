// The two teams side by side: a composition score each, their damage mix, and, once both drafts
// are complete and well covered, an estimate of the player's team's chances.
import type { TierListRow } from "../../../bridge/types";
import { rowOf, rowsByChampionAndLane } from "./roles";
import {
  META_SAMPLE_GAMES,
  clamp,
  findMatchup,
  isValidPercentage,
  matchupEffect,
  normalizedMetaWinRate,
  sampleWeight,
} from "./samples";
import { META_FACTOR, SAME_ROLE_WEIGHT } from "./suggest-picks";
import type { DamageMix, DraftPick, TeamComparison, TeamSide } from "./types";

export const COMPOSITION_WEIGHTS = { meta: 0.55, matchup: 0.35, damage: 0.1 } as const;
export const ESTIMATE_CLAMP = 15;
export const ESTIMATE_MIN_COVERAGE = 0.6;
// The total weight of the 25 pairings of two full teams with five same-role pairs.
export const FULL_DRAFT_WEIGHT = 30;
const TEAM_SIZE = 5;

const isDamageValue = (x: unknown): x is number => typeof x === "number" && Number.isFinite(x) && x >= 0;

// The damage shares of one side, each pick weighing by its own damage output.
export function damageMix(picks: readonly DraftPick[]): DamageMix {
  const sums = { physical: 0, magic: 0, true: 0 };
  let covered = 0;
  for (const pick of picks) {
    const damage = pick.data?.stats?.damage;
    if (!damage || !isDamageValue(damage.physical) || !isDamageValue(damage.magic) || !isDamageValue(damage.true)) {
      continue;
    }
    if (damage.physical + damage.magic + damage.true <= 0) continue;
    sums.physical += damage.physical;
    sums.magic += damage.magic;
    sums.true += damage.true;
    covered += 1;
  }
  const total = sums.physical + sums.magic + sums.true;
  const percentages =
    total > 0
      ? { physical: (sums.physical / total) * 100, magic: (sums.magic / total) * 100, true: (sums.true / total) * 100 }
      : null;
  return { percentages, covered, picked: picks.length };
}

// The tier-list meta value of the pick in its role, else the champion page's own average.
function pickMeta(pick: DraftPick, table: ReadonlyMap<string, TierListRow>): number | null {
  const meta = normalizedMetaWinRate(rowOf(table, pick.championId, pick.lane));
  if (meta !== null) return meta;
  const stats = pick.data?.stats;
  const average = stats?.gameAverageWinRate;
  const games = stats?.games;
  if (!isValidPercentage(average) || typeof games !== "number" || !(games > 0)) return null;
  return 50 + (average - 50) * sampleWeight(games, META_SAMPLE_GAMES);
}

const mean = (values: readonly number[]) => values.reduce((sum, value) => sum + value, 0) / values.length;

function compositionScore(metas: readonly (number | null)[], matchup: number | null, damage: DamageMix): number | null {
  const known = metas.filter((meta): meta is number => meta !== null);
  if (known.length === 0) return null;
  const parts: [value: number, weight: number][] = [
    [clamp(50 + META_FACTOR * (mean(known) - 50), 0, 100), COMPOSITION_WEIGHTS.meta],
  ];
  if (matchup !== null) parts.push([clamp(50 + META_FACTOR * matchup, 0, 100), COMPOSITION_WEIGHTS.matchup]);
  if (damage.percentages && damage.covered === damage.picked) {
    parts.push([100 - Math.abs(damage.percentages.physical - damage.percentages.magic), COMPOSITION_WEIGHTS.damage]);
  }
  const weight = parts.reduce((sum, [, w]) => sum + w, 0);
  return Math.round(parts.reduce((sum, [value, w]) => sum + value * w, 0) / weight);
}

export function compareTeams(
  ours: readonly DraftPick[],
  theirs: readonly DraftPick[],
  rows: readonly TierListRow[],
): TeamComparison {
  const table = rowsByChampionAndLane(rows);
  const ourMetas = ours.map((pick) => pickMeta(pick, table));
  const theirMetas = theirs.map((pick) => pickMeta(pick, table));

  let totalWeight = 0;
  let coveredWeight = 0;
  let pairingSum = 0;
  for (const our of ours) {
    for (const their of theirs) {
      const weight = our.lane !== undefined && our.lane === their.lane ? SAME_ROLE_WEIGHT : 1;
      totalWeight += weight;
      const ourEffect = matchupEffect(findMatchup(our.data, their.championId, their.lane));
      const theirEffect = matchupEffect(findMatchup(their.data, our.championId, our.lane));
      if (ourEffect === null && theirEffect === null) continue;
      const value =
        ourEffect !== null && theirEffect !== null ? (ourEffect - theirEffect) / 2 : (ourEffect ?? -theirEffect!);
      pairingSum += value * weight;
      coveredWeight += weight;
    }
  }
  const averagePairing = coveredWeight > 0 ? pairingSum / coveredWeight : null;
  const matchupCoverage = totalWeight > 0 ? coveredWeight / totalWeight : 0;

  const ourDamage = damageMix(ours);
  const theirDamage = damageMix(theirs);
  const side = (metas: (number | null)[], matchup: number | null, damage: DamageMix): TeamSide => ({
    score: compositionScore(metas, matchup, damage),
    damage,
    metaCovered: metas.filter((meta) => meta !== null).length,
  });

  const complete = ours.length === TEAM_SIZE && theirs.length === TEAM_SIZE;
  let estimate: number | null = null;
  const metas = [...ourMetas, ...theirMetas];
  if (complete && metas.every((meta) => meta !== null) && totalWeight > 0 && matchupCoverage >= ESTIMATE_MIN_COVERAGE) {
    const edgeOf = (values: (number | null)[]) => values.reduce<number>((sum, meta) => sum + (meta! - 50), 0);
    const metaGap = (edgeOf(ourMetas) - edgeOf(theirMetas)) / TEAM_SIZE;
    const edge = clamp(metaGap + (pairingSum / FULL_DRAFT_WEIGHT) * 0.5, -ESTIMATE_CLAMP, ESTIMATE_CLAMP);
    // Halves round away from 50 on both sides.
    estimate = 50 + Math.sign(edge) * Math.round(Math.abs(edge));
  }

  return {
    ours: side(ourMetas, averagePairing, ourDamage),
    theirs: side(theirMetas, averagePairing === null ? null : -averagePairing, theirDamage),
    estimate,
    complete,
    matchupCoverage,
  };
}
