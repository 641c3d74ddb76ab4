// What the champ-select view takes from its draft analysis and items against the enemy team.
export { DraftAnalysisPanel, type DraftAnalysisPanelProps } from "./draft/draft-analysis-panel";
export { PickSuggestionsCard, type PickSuggestionsCardProps } from "./draft/pick-suggestions-card";
export { TeamMatchupCard, TeamCompositionCard, DamageBreakdown } from "./draft/team-matchup-card";
export { useDraftAnalysis, type DraftAnalysis } from "./draft/use-draft-analysis";
export { useChampionPool } from "./draft/use-champion-pool";
export { EnemyItemsCard, type EnemyItemsCardProps } from "./enemy-items/enemy-items-card";
export { EnemyItemOption, OpponentItemSlots, RecommendedEnemyItems } from "./enemy-items/enemy-item-views";
export { aggregateEnemyItems } from "./enemy-items/aggregate-enemy-items";
export { inferRoles, ROLES } from "./draft/roles";
export { normalizedMetaWinRate, findMatchup, matchupEffect } from "./draft/samples";
export { suggestPicks } from "./draft/suggest-picks";
export { damageMix, compareTeams } from "./draft/compare-teams";
export { championPoolFromMatches, participantRole } from "./draft/champion-pool";
export { formatDelta } from "./draft/format";
export type { ChampionPoolEntry, DamageMix, DraftPick, PickSuggestion, TeamComparison } from "./draft/types";
