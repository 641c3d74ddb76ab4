// The draft as the analysis sees it: both teams with their roles and statistics, the pick
// suggestions for the player's role and the comparison of the teams. Nothing is kept here: every
// snapshot, reply or filter change recomputes it from the query cache.
import { useQueries } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { championStatsQuery } from "../../../bridge/queries/champion-stats";
import { isMatchingSynergy, synergyQuery, type SynergyParams } from "../../../bridge/queries/champion-synergy";
import { useChampionList } from "../../../bridge/queries/champion-list";
import { tierlistQuery } from "../../../bridge/queries/tierlist";
import { selectedChampionId } from "../../../bridge/snapshot";
import type {
  ChampSelectSnapshot,
  ChampionEntry,
  ChampionPageReply,
  EnemyPick,
  LaneFilterId,
  StatsRole,
  TierListReply,
  TierListRow,
} from "../../../bridge/types";
import { laneToRole } from "../../../filters/roles";
import { usePickSuggestionSettings } from "../../../persistence/settings";
import { compareTeams } from "./compare-teams";
import { ROLES, inferRoles } from "./roles";
import { suggestPicks } from "./suggest-picks";
import type { DraftPick, PickSuggestion, TeamComparison } from "./types";
import { useChampionPool } from "./use-champion-pool";

export interface DraftAnalysis {
  champions: ReadonlyMap<number, ChampionEntry>;
  enemies: DraftPick[];
  // The teammates followed by the player's own pick.
  allies: DraftPick[];
  teammates: DraftPick[];
  suggestions: PickSuggestion[];
  comparison: TeamComparison;
  role: StatsRole | undefined;
  patch: string | undefined;
  loading: boolean;
  fetching: boolean;
}

const ENEMIES = 5;
const TEAMMATES = 4;
const NO_IDS: readonly number[] = [];
const NO_PICKS: readonly EnemyPick[] = [];

// The patch of the player's role's tier list, else of the first loaded one; the rows of every
// tier list of that patch.
export function currentPatchRows(
  tierLists: readonly (TierListReply | undefined)[],
  role: StatsRole | undefined,
): { patch: string | undefined; rows: TierListRow[] } {
  const own = role === undefined ? undefined : tierLists[ROLES.indexOf(role)];
  const patch = own?.patch ?? tierLists.find((list) => list !== undefined)?.patch;
  const rows = tierLists.flatMap((list) =>
    list !== undefined && list.patch === patch && Array.isArray(list.champions) ? list.champions : [],
  );
  return { patch, rows };
}

// A champion page belongs to a pick only when it answers exactly that pick's request.
export function answersPick(
  reply: ChampionPageReply | undefined,
  pick: DraftPick,
  filters: { tier: string; region: string; patch: string | undefined },
): boolean {
  return (
    reply !== undefined &&
    reply.champion?.id === pick.championId &&
    reply.lane === pick.lane &&
    reply.queue === "ranked" &&
    reply.tier === filters.tier &&
    reply.region === filters.region &&
    (filters.patch === undefined || reply.patch === filters.patch)
  );
}

// The same list as on the last render when its items are the same, so that it can serve as a
// memo's input.
function useSameItems<T>(items: readonly T[], same: (a: T, b: T) => boolean = Object.is): readonly T[] {
  const [kept, keep] = useState(items);
  const unchanged = kept.length === items.length && kept.every((item, i) => same(item, items[i]!));
  if (!unchanged) keep(items);
  return unchanged ? kept : items;
}

const samePick = (a: EnemyPick, b: EnemyPick) =>
  a.cellId === b.cellId && a.championId === b.championId && a.assignedPosition === b.assignedPosition;

export function useDraftAnalysis(
  snapshot: ChampSelectSnapshot,
  position: LaneFilterId,
  tier: string,
  region: string,
): DraftAnalysis {
  const role = laneToRole(position);
  const championList = useChampionList();
  const champions = useMemo(
    () => new Map((championList.data ?? []).map((entry) => [entry.id, entry] as const)),
    [championList.data],
  );

  const tierLists = useQueries({ queries: ROLES.map((lane) => tierlistQuery(tier, region, lane)) });
  const [top, jungle, middle, bottom, support] = tierLists.map((query) => query.data);
  const { patch, rows } = useMemo(
    () => currentPatchRows([top, jungle, middle, bottom, support], role),
    [top, jungle, middle, bottom, support, role],
  );

  const { localCellId } = snapshot;
  // Every snapshot brings its own copies of the picks, mostly unchanged.
  const enemyPicks = useSameItems(snapshot.enemyPicks, samePick);
  const allyPicks = useSameItems(snapshot.allyPicks ?? NO_PICKS, samePick);
  const inferredEnemies = useMemo(() => inferRoles(enemyPicks.slice(0, ENEMIES), rows), [enemyPicks, rows]);
  const inferredTeammates = useMemo(
    () =>
      inferRoles(
        allyPicks.filter((pick) => pick.cellId !== localCellId).slice(0, TEAMMATES),
        rows,
        role,
      ),
    [allyPicks, localCellId, rows, role],
  );
  const ownChampion = selectedChampionId(snapshot);
  const ownPick: DraftPick | undefined =
    ownChampion !== 0
      ? { cellId: localCellId, championId: ownChampion, assignedPosition: snapshot.assignedPosition, lane: role }
      : undefined;

  // Synergy requests: one per teammate with a known champion and role, once role and patch are known.
  const synergyRequests = inferredTeammates.flatMap((pick, index): { index: number; request: SynergyParams }[] => {
    const champion = champions.get(pick.championId);
    if (!champion || !pick.lane || !role || patch === undefined) return [];
    return [{ index, request: { champion, lane: pick.lane, tier, region, patch } }];
  });
  const synergies = useQueries({ queries: synergyRequests.map(({ request }) => synergyQuery(request)) });

  // Champion pages: one per pick with a known champion and role.
  const picks = [...inferredEnemies, ...inferredTeammates, ...(ownPick ? [ownPick] : [])];
  const paged = picks.flatMap((pick) => {
    const slug = champions.get(pick.championId)?.slug;
    return slug && pick.lane ? [{ pick, slug, lane: pick.lane }] : [];
  });
  const pages = useQueries({
    queries: paged.map(({ slug, lane }) => championStatsQuery(slug, "ranked", tier, region, lane)),
  });

  // What follows is worked out again only when one of its inputs changed: the view renders more
  // often than the draft changes (the import's progress, replies of other queries), and an
  // unchanged result lets the cards that show it skip their render. The player's own pick is
  // apart, as it changes with every hover and the suggestions do not depend on it.
  const replyOf = (pick: DraftPick) => pages[paged.findIndex((entry) => entry.pick === pick)]?.data;
  const otherReplies = useSameItems([...inferredEnemies, ...inferredTeammates].map(replyOf));
  const synergyReplies = useSameItems(synergies.map((query) => query.data));
  const ownReply = ownPick ? replyOf(ownPick) : undefined;
  const filters = useMemo(() => ({ tier, region, patch }), [tier, region, patch]);
  const { enemies, teammates } = useMemo(() => {
    const withPage = (pick: DraftPick, reply: ChampionPageReply | undefined): DraftPick => ({
      ...pick,
      data: answersPick(reply, pick, filters) ? reply : undefined,
    });
    const enemies = inferredEnemies.map((pick, index) => withPage(pick, otherReplies[index]));
    const teammates = inferredTeammates.map((pick, index) => {
      const at = synergyRequests.findIndex((entry) => entry.index === index);
      const request = synergyRequests[at]?.request;
      const reply = synergyReplies[at];
      return {
        ...withPage(pick, otherReplies[inferredEnemies.length + index]),
        synergy: request && isMatchingSynergy(reply, request) ? reply : undefined,
      };
    });
    return { enemies, teammates };
    // The synergy requests are made from these inputs each render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [inferredEnemies, inferredTeammates, otherReplies, synergyReplies, filters, champions, role]);
  const allies = useMemo(() => {
    if (ownChampion === 0) return teammates;
    const own: DraftPick = { cellId: localCellId, championId: ownChampion, assignedPosition: snapshot.assignedPosition, lane: role };
    return [...teammates, { ...own, data: answersPick(ownReply, own, filters) ? ownReply : undefined }];
  }, [teammates, ownChampion, localCellId, snapshot.assignedPosition, role, ownReply, filters]);

  const pool = useChampionPool(role);
  const { favorableOnly } = usePickSuggestionSettings();
  // Likewise the lists of champions nobody may pick.
  const unavailableChampionIds = useSameItems(snapshot.unavailableChampionIds);
  const pickableList = useSameItems(snapshot.pickableChampionIds ?? NO_IDS);
  const pickableChampionIds = snapshot.pickableChampionIds === null ? null : pickableList;
  const suggestions = useMemo(
    () =>
      role
        ? suggestPicks({
            role,
            rows,
            champions,
            enemies,
            allies: teammates,
            pool,
            unavailableIds: unavailableChampionIds,
            pickableIds: pickableChampionIds,
            favorableOnly,
          })
        : [],
    [role, rows, champions, enemies, teammates, pool, unavailableChampionIds, pickableChampionIds, favorableOnly],
  );
  const comparison = useMemo(() => compareTeams(allies, enemies, rows), [allies, enemies, rows]);

  return {
    champions,
    enemies,
    allies,
    teammates,
    suggestions,
    comparison,
    role,
    patch,
    loading: championList.isPending || tierLists.every((query) => query.isPending),
    fetching: pages.some((query) => query.isFetching) || synergies.some((query) => query.isFetching),
  };
}
