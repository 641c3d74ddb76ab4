// The build selection of one view: the rune selection, the player's spell preference and the
// saved override of the champion, build mode and role. Both champion views hold one.
import { useMemo, useState } from "react";
import type { BuildMode, ChampionPageReply } from "../../bridge/types";
import { overrideScope, type RuneSelection, type SpellPair } from "../../persistence/rune-overrides";
import { useRuneOverride } from "../../persistence/settings";
import { track } from "../../telemetry/events";
import { sameSelection, selectionFromBuild } from "./build-selection";
import { applyJungleSmite, recommendedSpells } from "./spell-rules";

export interface BuildSelection {
  selection: RuneSelection | undefined;
  // The pair the views show: the preference, else the recommended pair.
  spells: SpellPair | undefined;
  preferredSpells: SpellPair | undefined;
  // What a spell import should insist on; none leaves the choice to the Flash rule.
  spellImportPreference: SpellPair | undefined;
  remembered: boolean;
  isCustom: boolean;
  // The override scope: the role in ranked play, else the build mode.
  scope: string;
  onRuneChange(selection: RuneSelection): void;
  // No pair: back to the recommended spells.
  onSpellsChange(pair: SpellPair | undefined): void;
  toggleRemember(): void;
  resetToDefault(): void;
}

interface Basis {
  championId: number | undefined;
  buildMode: BuildMode;
  scope: string;
  reply: ChampionPageReply | undefined;
}

interface State {
  basis: Basis;
  selection: RuneSelection | undefined;
  preferred: SpellPair | undefined;
  // The view key under which the player last chose the recommended spells or reset.
  resetMark: string | undefined;
  remembered: boolean;
  // The view key of the player's last own edit.
  lastEdit: string | undefined;
  // Whether an override was stored at the last render, to see one show up.
  hadOverride: boolean;
}

const sameBasis = (a: Basis, b: Basis) =>
  a.championId === b.championId && a.buildMode === b.buildMode && a.scope === b.scope && a.reply === b.reply;

export function useBuildSelection(
  championId: number | undefined,
  buildMode: BuildMode,
  role: string,
  reply: ChampionPageReply | undefined,
  spellPosition: string = role,
): BuildSelection {
  const scope = overrideScope(buildMode, role);
  const viewKey = `${championId ?? ""}:${buildMode}:${scope}`;
  const position = buildMode === "aram" ? "" : spellPosition;
  const { override, spellOverride, save, clear } = useRuneOverride(championId, buildMode, role);
  const defaultSelection = useMemo(() => (reply ? selectionFromBuild(reply) : undefined), [reply]);
  const basis: Basis = { championId, buildMode, scope, reply };

  const fresh = (lastEdit: string | undefined): State => ({
    basis,
    selection: override ?? defaultSelection,
    preferred: spellOverride,
    resetMark: undefined,
    remembered: override !== undefined,
    lastEdit,
    hadOverride: override !== undefined,
  });

  const [state, setState] = useState<State>(() => fresh(undefined));
  // Derived during render, so a new champion or reply never shows the previous one's selection.
  let current = state;
  if (!sameBasis(current.basis, basis)) {
    current = fresh(current.lastEdit);
  } else if (!current.hadOverride && override) {
    // The store finished loading, or the override was saved meanwhile.
    current =
      current.lastEdit === viewKey
        ? { ...current, hadOverride: true }
        : { ...current, selection: override, preferred: spellOverride, remembered: true, hadOverride: true };
  } else if (current.hadOverride && !override) {
    current = { ...current, hadOverride: false };
  }
  if (current !== state) setState(current);

  const preferredSpells = current.preferred ? applyJungleSmite(current.preferred, position) : undefined;
  const recommended = recommendedSpells(reply);
  const recommendedPair = recommended ? applyJungleSmite(recommended, position) : undefined;
  const { selection, remembered } = current;

  let isCustom: boolean;
  if (remembered || current.preferred) isCustom = true;
  else if (!selection || !defaultSelection) isCustom = false;
  else isCustom = !sameSelection(selection, defaultSelection);

  const change = (patch: Partial<State>) => setState((previous) => ({ ...previous, ...patch }));

  return {
    selection,
    spells: preferredSpells ?? recommendedPair,
    preferredSpells,
    spellImportPreference: preferredSpells ?? (current.resetMark === viewKey ? recommendedPair : undefined),
    remembered,
    isCustom,
    scope,
    onRuneChange(next) {
      change({ lastEdit: viewKey, selection: next });
      if (remembered) void save(next, preferredSpells);
    },
    onSpellsChange(pair) {
      const preferred = pair ? applyJungleSmite(pair, position) : undefined;
      change({ lastEdit: viewKey, resetMark: viewKey, preferred });
      if (remembered && selection) void save(selection, preferred);
    },
    toggleRemember() {
      if (!championId || !selection) return;
      if (remembered) {
        void clear();
        change({ remembered: false });
        track("champion.rune_override_cleared", { championId, role: scope });
      } else {
        void save(selection, preferredSpells);
        change({ remembered: true });
        track("champion.rune_override_saved", { championId, role: scope });
      }
    },
    resetToDefault() {
      if (!championId || !defaultSelection) return;
      void clear();
      change({ lastEdit: viewKey, selection: defaultSelection, preferred: undefined, resetMark: viewKey, remembered: false });
      if (remembered) track("champion.rune_override_cleared", { championId, role: scope });
    },
  };
}
