// Eight champions for the player's role, scored by meta strength, matchups against the revealed
// enemies, synergy with the teammates and a small preference for the player's own champions.
import type { ChampionEntry, StatsRole, TierListRow } from "../../../bridge/types";
import { clamp, matchupEffect, matchupTable, normalizedMetaWinRate, type MatchupSample } from "./samples";
import type { ChampionPoolEntry, DraftPick, PickSuggestion } from "./types";

export const META_FACTOR = 5;
export const EFFECT_FACTOR = 4;
export const SAME_ROLE_WEIGHT = 2;
export const SUGGESTIONS_KEPT = 8;

export const poolBonus = (games: number) => (4 * games) / (games + 5);

export interface SuggestPicksInput {
  role: StatsRole;
  rows: readonly TierListRow[];
  champions: ReadonlyMap<number, ChampionEntry>;
  enemies: readonly DraftPick[];
  // The teammates, without the player's own pick.
  allies: readonly DraftPick[];
  pool: readonly ChampionPoolEntry[];
  unavailableIds: readonly number[];
  pickableIds: readonly number[] | null;
  favorableOnly: boolean;
}

// The synergy entries of a teammate's reply for champions of `role`, by champion id.
function synergyTable(ally: DraftPick, role: StatsRole): Map<number, MatchupSample> {
  const table = new Map<number, MatchupSample>();
  const byRole = ally.synergy?.synergyStatsByRole;
  const entries = byRole && Object.hasOwn(byRole, role) ? byRole[role] : undefined;
  for (const entry of Array.isArray(entries) ? entries : []) {
    const id = entry?.championId;
    if (typeof id === "number" && !table.has(id)) table.set(id, entry);
  }
  return table;
}

export function suggestPicks(input: SuggestPicksInput): PickSuggestion[] {
  const { role, rows, champions, enemies, allies, pool, favorableOnly } = input;
  const excluded = new Set<number>(input.unavailableIds);
  for (const pick of [...enemies, ...allies]) excluded.add(pick.championId);
  const pickable = input.pickableIds === null ? null : new Set(input.pickableIds);

  const metaRows = new Map<number, TierListRow>();
  for (const row of rows) {
    if (row.lane === role && row.games > 0) metaRows.set(row.cid, row);
  }
  const poolById = new Map(pool.map((entry) => [entry.championId, entry]));
  const candidates = new Set(metaRows.keys());
  for (const entry of pool) candidates.add(entry.championId);

  const opponents = enemies.map((enemy) => ({
    table: matchupTable(enemy.data, role),
    weight: enemy.lane === role ? SAME_ROLE_WEIGHT : 1,
  }));
  const totalWeight = opponents.reduce((sum, opponent) => sum + opponent.weight, 0);
  const synergies = allies.map((ally) => synergyTable(ally, role));

  const suggestions: PickSuggestion[] = [];
  for (const id of candidates) {
    const champion = champions.get(id);
    if (!champion || excluded.has(id) || (pickable && !pickable.has(id))) continue;
    const meta = normalizedMetaWinRate(metaRows.get(id));

    let matchupSum = 0;
    let matchupWeight = 0;
    let matchups = 0;
    for (const { table, weight } of opponents) {
      // The enemy's page is from the enemy's side: its edge is the candidate's loss.
      const effect = matchupEffect(table.get(id));
      if (effect === null) continue;
      matchupSum += -effect * weight;
      matchupWeight += weight;
      matchups += 1;
    }
    let synergySum = 0;
    let synergyCount = 0;
    for (const table of synergies) {
      const effect = matchupEffect(table.get(id));
      if (effect === null) continue;
      synergySum += effect;
      synergyCount += 1;
    }
    const matchupDelta = matchupWeight > 0 ? matchupSum / matchupWeight : null;
    const synergyDelta = synergyCount > 0 ? synergySum / synergyCount : null;
    if (meta === null && matchupDelta === null && synergyDelta === null) continue;

    const played = poolById.get(id);
    if (favorableOnly && played && (matchupDelta === null || matchupDelta <= 0)) continue;

    const score = clamp(
      50 +
        META_FACTOR * ((meta ?? 50) - 50) +
        EFFECT_FACTOR * (totalWeight > 0 ? matchupSum / totalWeight : 0) +
        EFFECT_FACTOR * (allies.length > 0 ? synergySum / allies.length : 0) +
        (played ? poolBonus(played.games) : 0),
      0,
      100,
    );
    suggestions.push({
      champion,
      score,
      metaWinRate: meta,
      matchupDelta,
      matchups,
      opponents: enemies.length,
      synergyDelta,
      synergies: synergyCount,
      teammates: allies.length,
      played,
    });
  }

  suggestions.sort(
    (a, b) =>
      b.score - a.score || b.matchups + b.synergies - (a.matchups + a.synergies) || a.champion.id - b.champion.id,
  );
  return suggestions.slice(0, SUGGESTIONS_KEPT);
}
