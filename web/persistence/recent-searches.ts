// The player search's recent searches in "settings.json": newest first, one per Riot ID (compared
// without regard to case), at most RECENT_SEARCHES_LIMIT.
import type { Json } from "../bridge/commands";
import { isInteger, isNumber, isText, objectOf } from "../bridge/shape";

export const RECENT_SEARCHES_KEY = "recentSearches";
export const RECENT_SEARCHES_LIMIT = 8;

export interface RecentSearch {
  gameName: string;
  tagLine: string;
  // The found player's region, as the lookup wrote it.
  region: string;
  profileIconId: number;
  // When the search was added, in ms since the epoch.
  timestamp: number;
}

export type NewRecentSearch = Omit<RecentSearch, "timestamp">;

interface RiotId {
  gameName: string;
  tagLine: string;
}

export function sameRiotId(a: RiotId, b: RiotId): boolean {
  return a.gameName.toLowerCase() === b.gameName.toLowerCase() && a.tagLine.toLowerCase() === b.tagLine.toLowerCase();
}

export function withRecent(list: readonly RecentSearch[], entry: NewRecentSearch, now: number): RecentSearch[] {
  const rest = list.filter((recent) => !sameRiotId(recent, entry));
  return [{ ...entry, timestamp: now }, ...rest].slice(0, RECENT_SEARCHES_LIMIT);
}

export function withoutRecent(list: readonly RecentSearch[], id: RiotId): RecentSearch[] {
  return list.filter((recent) => !sameRiotId(recent, id));
}

const isRecentSearch = objectOf<RecentSearch>({
  gameName: isText,
  tagLine: isText,
  region: isText,
  profileIconId: isInteger,
  timestamp: isNumber,
});

// A list read from the file; an entry of another shape could be neither shown nor compared.
export function readRecentSearches(_initial: RecentSearch[], stored: Json): RecentSearch[] | undefined {
  if (!Array.isArray(stored)) return undefined;
  return (stored as unknown[]).filter(isRecentSearch).slice(0, RECENT_SEARCHES_LIMIT);
}
