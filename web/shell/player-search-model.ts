// What the title bar's search makes of its input: a Riot ID ("name#tag") to look up, the recent
// searches and champions that match it, and the paths it opens.
import { errorMessage } from "../bridge/native";
import type { ChampionEntry } from "../bridge/types";
import type { RecentSearch } from "../persistence/recent-searches";

export const CHAMPION_MATCH_LIMIT = 5;
export const PLAYER_NOT_FOUND = "Player not found";

export interface ParsedSearch {
  text: string;
  gameName: string;
  // Everything after the first "#", further "#" signs included.
  tagLine: string;
  hasHash: boolean;
  canSearch: boolean;
}

export function parseSearch(input: string): ParsedSearch {
  const text = input.trim();
  const hash = text.indexOf("#");
  const hasHash = hash !== -1;
  const gameName = hasHash ? text.slice(0, hash).trim() : text;
  const tagLine = hasHash ? text.slice(hash + 1).trim() : "";
  return { text, gameName, tagLine, hasHash, canSearch: gameName !== "" && tagLine !== "" };
}

const contains = (haystack: string, needle: string) => haystack.toLowerCase().includes(needle.toLowerCase());

export function recentMatches(recents: readonly RecentSearch[], parsed: ParsedSearch): readonly RecentSearch[] {
  if (parsed.text === "") return recents;
  return recents.filter(
    (recent) =>
      contains(recent.gameName, parsed.text) ||
      (parsed.hasHash && contains(`${recent.gameName}#${recent.tagLine}`, parsed.text)),
  );
}

export function championMatches(champions: readonly ChampionEntry[] | undefined, parsed: ParsedSearch): ChampionEntry[] {
  if (!champions || parsed.gameName === "" || parsed.hasHash) return [];
  const found: ChampionEntry[] = [];
  for (const champion of champions) {
    if (found.length === CHAMPION_MATCH_LIMIT) break;
    if (contains(champion.name, parsed.gameName)) found.push(champion);
  }
  return found;
}

// A Riot ID may hold blanks, "/", "?" or "%": each part goes into the path percent-encoded.
export function profilePath(region: string, gameName: string, tagLine: string): string {
  return `/summoner-profile/${[region, gameName, tagLine].map(encodeURIComponent).join("/")}`;
}

export function championPath(slug: string): string {
  return `/champion/${slug}`;
}

// The text a failed lookup shows: the error's message, else the rejection as text.
export function lookupFailure(error: unknown): string {
  if (error === undefined || error === null || error === "") return PLAYER_NOT_FOUND;
  return errorMessage(error);
}
