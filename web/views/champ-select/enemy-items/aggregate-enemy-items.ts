// The items the player's champion builds against each revealed enemy, ranked per build slot
// across the whole enemy team by how often they appear, with less weight for small samples.
import { isMatchingOpponentBuild, type OpponentBuildParams } from "../../../bridge/queries/opponent-build";
import type { ChampionEntry, ItemOption, OpponentBuildReply, StatsItem, StatsRole } from "../../../bridge/types";
import { sampleWeight } from "../draft/samples";
import type { DraftPick } from "../draft/types";

export const ITEM_SAMPLE_GAMES = 200;
export const SLOTS = 6;
export const OPTIONS_KEPT = 3;
// Below this many games a figure is marked as a small sample.
export const SMALL_SAMPLE_GAMES = 200;
// The item comparisons exist for the global region only.
export const ITEM_REGION = "global";

export type BaseRequest = Omit<OpponentBuildParams, "opponent" | "opponentLane">;

export interface EnemyItemEntry {
  cellId: number;
  opponent: ChampionEntry;
  opponentLane: StatsRole;
}

export interface EnemyItemSample {
  opponent: ChampionEntry;
  lane: string;
  games: number;
  cohortGames: number;
}

export interface EnemyItemChoice {
  item: StatsItem;
  score: number;
  samples: EnemyItemSample[];
}

export interface EnemyItemSlot {
  slot: number;
  options: EnemyItemChoice[];
}

export interface EnemyItemAggregation {
  covered: number;
  slots: EnemyItemSlot[];
}

export const requestOf = (base: BaseRequest, entry: EnemyItemEntry): OpponentBuildParams => ({
  ...base,
  opponent: entry.opponent,
  opponentLane: entry.opponentLane,
});

// The enemies that can be asked about: a known champion in a known role.
export function enemyItemEntries(
  enemies: readonly DraftPick[],
  champions: ReadonlyMap<number, ChampionEntry>,
): EnemyItemEntry[] {
  return enemies.flatMap((enemy) => {
    const opponent = champions.get(enemy.championId);
    return opponent && enemy.lane ? [{ cellId: enemy.cellId, opponent, opponentLane: enemy.lane }] : [];
  });
}

// The key of the whole team's retry state: a new champion, role, enemy, filter or patch starts it fresh.
export function teamScopeText(
  championId: number,
  role: string,
  enemies: readonly DraftPick[],
  tier: string,
  region: string,
  patch: string | undefined,
): string {
  const pairs = enemies.map((enemy) => `${enemy.championId}:${enemy.lane ?? ""}`).join(",");
  return [championId, role, pairs, tier, region, patch ?? ""].join(":");
}

const isCount = (x: unknown): x is number => Number.isInteger(x);

// Whether one enemy's reply has any slot with options to show.
export function replyHasOptions(reply: OpponentBuildReply | undefined): boolean {
  return (reply?.slots ?? []).some((slot) => Array.isArray(slot?.options) && slot.options.length > 0);
}

interface Tally {
  item: StatsItem;
  score: number;
  samples: EnemyItemSample[];
}

export function aggregateEnemyItems(
  base: BaseRequest,
  entries: readonly (EnemyItemEntry & { reply: unknown })[],
): EnemyItemAggregation {
  const counted = new Set<string>();
  const covered = new Set<string>();
  const bySlot = new Map<number, Map<number, Tally>>();

  for (const entry of entries) {
    const { reply } = entry;
    if (!isMatchingOpponentBuild(reply, requestOf(base, entry))) continue;
    const cohort = reply.matchup?.games;
    if (!isCount(cohort) || cohort < 1) continue;
    const enemyKey = `${entry.opponent.id}:${entry.opponentLane}`;
    if (counted.has(enemyKey)) continue;
    counted.add(enemyKey);

    const taken = new Set<string>();
    for (const slot of reply.slots) {
      const number = slot?.slot;
      if (!isCount(number) || number < 1 || number > SLOTS || !Array.isArray(slot.options)) continue;
      for (const option of slot.options as (ItemOption | undefined)[]) {
        const id = option?.item?.id;
        const games = option?.games;
        if (!isCount(id) || id <= 0 || !isCount(games) || games < 1 || games > cohort) continue;
        if (taken.has(`${number}:${id}`)) continue;
        taken.add(`${number}:${id}`);

        let items = bySlot.get(number);
        if (!items) bySlot.set(number, (items = new Map()));
        let tally = items.get(id);
        if (!tally) items.set(id, (tally = { item: option!.item, score: 0, samples: [] }));
        tally.score += (games / cohort) * sampleWeight(games, ITEM_SAMPLE_GAMES);
        tally.samples.push({ opponent: entry.opponent, lane: entry.opponentLane, games, cohortGames: cohort });
        covered.add(enemyKey);
      }
    }
  }

  const slots = [...bySlot.entries()]
    .sort(([a], [b]) => a - b)
    .map(([slot, items]) => ({
      slot,
      options: [...items.values()]
        .sort((a, b) => b.score - a.score || b.samples.length - a.samples.length || a.item.id - b.item.id)
        .slice(0, OPTIONS_KEPT),
    }));
  return { covered: covered.size, slots };
}
