// The words of the pick suggestions card.
import type { StatsRole } from "../../../bridge/types";
import { roleLabel } from "../../../filters/roles";
import { formatFixed } from "../../../ui/number-format";
import { formatDelta } from "./format";
import type { PickSuggestion } from "./types";

export function suggestionsSubtitle(role: StatsRole | undefined, teammates: number, enemies: number): string {
  if (!role) return "Select your role above to see suggested picks.";
  const focus =
    teammates > 0 && enemies > 0
      ? "Team synergy and enemy counters"
      : teammates > 0
        ? "Fit for your team"
        : enemies > 0
          ? "Against the revealed enemy team"
          : "Best meta picks before the draft reveals";
  return `${roleLabel(role)} · ${focus}`;
}

export function suggestionLabel(suggestion: PickSuggestion, role: StatsRole): string {
  const label = `Hover ${suggestion.champion.name}: draft score ${Math.round(suggestion.score)} out of 100`;
  const played = suggestion.played;
  return played
    ? `${label}; in your champion pool, ${played.games} recent ${roleLabel(role).toLowerCase()} games`
    : label;
}

export function suggestionTooltip(suggestion: PickSuggestion): string {
  const meta =
    suggestion.metaWinRate === null ? "Meta: unknown" : `Meta: ${formatFixed(suggestion.metaWinRate, 1)}% normalized WR`;
  return (
    `${meta}. Teammate synergy: ${formatDelta(suggestion.synergyDelta)} ` +
    `(${suggestion.synergies}/${suggestion.teammates} teammates). ` +
    `Enemy matchups: ${formatDelta(suggestion.matchupDelta)} (${suggestion.matchups}/${suggestion.opponents} enemies). ` +
    "Deltas are sample-adjusted percentage points above expectation; the score is a ranking, not a win probability."
  );
}
