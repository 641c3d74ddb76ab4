// The profile's texts and colours of ranked entries and match figures.
import { formatFixed } from "../../ui/number-format";

// Text and bar colour by ranked tier; another tier (or none) is muted and has no bar colour.
export const RANK_COLORS: Readonly<Record<string, { text: string; bar: string }>> = {
  IRON: { text: "text-stone-400", bar: "bg-stone-400" },
  BRONZE: { text: "text-amber-700", bar: "bg-amber-700" },
  SILVER: { text: "text-slate-400", bar: "bg-slate-400" },
  GOLD: { text: "text-yellow-500", bar: "bg-yellow-500" },
  PLATINUM: { text: "text-teal-400", bar: "bg-teal-400" },
  EMERALD: { text: "text-emerald-500", bar: "bg-emerald-500" },
  DIAMOND: { text: "text-blue-400", bar: "bg-blue-400" },
  MASTER: { text: "text-purple-500", bar: "bg-purple-500" },
  GRANDMASTER: { text: "text-red-500", bar: "bg-red-500" },
  CHALLENGER: { text: "text-cyan-300", bar: "bg-cyan-300" },
};

const UNRANKED_COLORS = { text: "text-muted-foreground", bar: undefined } as const;

export function rankColors(tier: string | undefined): { text: string; bar: string | undefined } {
  return (tier !== undefined && Object.hasOwn(RANK_COLORS, tier) ? RANK_COLORS[tier] : undefined) ?? UNRANKED_COLORS;
}

const APEX_TIERS: ReadonlySet<string> = new Set(["MASTER", "GRANDMASTER", "CHALLENGER"]);

// The apex tiers have no divisions.
export function rankLabel(tier: string, division: string): string {
  return APEX_TIERS.has(tier.toUpperCase()) ? tier : `${tier} ${division}`;
}

export function winRatePercent(wins: number, losses: number): number {
  const games = wins + losses;
  return games > 0 ? Math.round((wins / games) * 100) : 0;
}

// A time in the future (a clock ahead of the player's) reads as just now.
export function timeAgo(time: number, now: number = Date.now()): string {
  const s = Math.max(0, Math.floor((now - time) / 1000));
  if (s < 60) return `${s}s ago`;
  const m = Math.floor(s / 60);
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  const d = Math.floor(h / 24);
  if (d < 30) return `${d}d ago`;
  return `${Math.floor(d / 30)}mo ago`;
}

export function formatDuration(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const m = Math.floor(whole / 60);
  const s = whole % 60;
  return s === 0 ? `${m}m` : `${m}m ${s}s`;
}

export function kdaText(kills: number, deaths: number, assists: number): string {
  return deaths === 0 ? "Perfect" : `${formatFixed((kills + assists) / deaths, 1)} KDA`;
}

// A game without a length has no rate.
export function csPerMinuteText(minions: number, gameSeconds: number): string {
  return gameSeconds > 0 ? `${formatFixed(minions / (gameSeconds / 60), 1)} CS/min` : "— CS/min";
}
