// What other views take from the champion view: the route, the build panel and its parts, the
// build selection with its controls, the spell rules and the two client operations.
export { CHAMPION_ROUTE, ChampionBuildView } from "./champion-build-view";
export { BuildPanel, type BuildPanelProps } from "./build-panel";
export { ChampionSummary, type ChampionSummaryProps } from "./champion-summary";
export { RuneEditor, type RuneEditorProps } from "./rune-editor";
export { SpellsAndSkillOrder, type SpellsAndSkillOrderProps } from "./spells-and-skill-order";
export { SpellPicker, type SpellPickerProps } from "./spell-picker";
export { ItemBuildPanel, ItemRow, type ItemBuildPanelProps, type LaterItemSlot } from "./item-build-panel";
export { MatchupsCard, type MatchupsCardProps } from "./matchups-card";
export { ImportButton, IMPORT_ERROR_MS, IMPORT_OK_MS, type ImportButtonProps, type ImportState } from "./import-button";
export { TooltipCard, type TooltipCardProps } from "./tooltip-card";
export { CollapsibleSection, type CollapsibleSectionProps } from "./collapsible-section";
export { AnimatedList, type AnimatedListProps } from "./animated-list";
export {
  SaveToggle,
  CustomSetupBadge,
  BuildActions,
  type SaveToggleProps,
  type CustomSetupBadgeProps,
  type BuildActionsProps,
} from "./selection-controls";
export { useBuildSelection, type BuildSelection } from "./use-build-selection";
export {
  hasRuneData,
  perkIdsOf,
  runeSelectionKey,
  sameSelection,
  selectionFromBuild,
  type RuneSelection,
  type SpellPair,
} from "./build-selection";
export {
  FLASH_SPELL_ID,
  SMITE_SPELL_ID,
  applyJungleSmite,
  chooseSpellForSlot,
  decideSpellPair,
  recommendedSpells,
  spellModeOf,
  spellOptionsForMode,
  type SpellDecision,
  type SpellSlot,
} from "./spell-rules";
export {
  NO_SPELL_DATA,
  RUNE_PAGE_PREFIX,
  importRunePage,
  importSummonerSpells,
  runePageArgs,
  type RunePageResult,
  type SpellImportResult,
} from "./client-import";
export { STAT_SHARD_ROWS } from "./rune-editing";
