// What the tier list table shows of a reply: the rows matching the search, in the chosen order,
// and the texts of its figures.
import type { TierListReply, TierListRow } from "../../bridge/types";
import { formatCount, formatFixed } from "../../ui/number-format";

export type SortKey = "rank" | "name" | "tier" | "lane" | "winRate" | "winRateDelta" | "pickRate" | "banRate" | "games";
export type SortDirection = "asc" | "desc";

export interface SortState {
  key: SortKey;
  direction: SortDirection;
}

export const DEFAULT_SORT: SortState = { key: "rank", direction: "asc" };

// Keys whose natural first order is ascending; a figure starts with its best value instead.
const ASCENDING_FIRST: ReadonlySet<SortKey> = new Set(["rank", "name", "lane"]);

export function nextSort(current: SortState, key: SortKey): SortState {
  if (current.key === key) return { key, direction: current.direction === "asc" ? "desc" : "asc" };
  return { key, direction: ASCENDING_FIRST.has(key) ? "asc" : "desc" };
}

// The rows whose name or slug holds the search text, trimmed and in any letter case.
export function matchingRows(rows: readonly TierListRow[], search: string): readonly TierListRow[] {
  const wanted = search.trim().toLowerCase();
  if (wanted === "") return rows;
  return rows.filter((row) => row.name.toLowerCase().includes(wanted) || row.slug.toLowerCase().includes(wanted));
}

function compareValues(a: unknown, b: unknown): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  return String(a).localeCompare(String(b));
}

// Descending is the ascending order reversed, so equal values swap places too.
export function sortRows(rows: readonly TierListRow[], sort: SortState): TierListRow[] {
  const sorted = [...rows].sort((a, b) => compareValues(a[sort.key], b[sort.key]));
  return sort.direction === "asc" ? sorted : sorted.reverse();
}

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

// A figure the service left out or sent as something else shows as a dash instead of breaking
// the table.
const MISSING = "—";

export function percentText(value: number): string {
  return finite(value) ? `${formatFixed(value, 2)}%` : MISSING;
}

export function groupedText(value: number): string {
  return finite(value) ? formatCount(value) : MISSING;
}

export type DeltaTone = "up" | "down" | "flat";

export function signedDelta(value: number, decimals = 2): { text: string; tone: DeltaTone } {
  if (!finite(value)) return { text: MISSING, tone: "flat" };
  const fixed = formatFixed(value, decimals);
  if (value > 0) return { text: `+${fixed}`, tone: "up" };
  return { text: fixed, tone: value < 0 ? "down" : "flat" };
}

// Shown only when the reply carries both figures.
export function captionText(reply: TierListReply | undefined): string | null {
  if (!reply || !finite(reply.totalGames) || !finite(reply.avgWinRate)) return null;
  return `${formatCount(reply.totalGames)} games · avg win rate ${formatFixed(reply.avgWinRate, 2)}%`;
}
