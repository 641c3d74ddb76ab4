// The auto-import engine of the champ-select view, fed by the live snapshot and the setting.
import { useEffect, useRef, useState } from "react";
import { useChampSelect } from "../../../bridge/live-stores";
import { isChampSelectPhase, selectedChampionId } from "../../../bridge/snapshot";
import type { ChampionPageReply, LaneFilterId } from "../../../bridge/types";
import { useAutoImportSettings } from "../../../persistence/settings";
import type { RuneSelection, SpellPair } from "../../champion";
import {
  canApplyImport,
  createAutoImportEngine,
  runesKeyOf,
  spellsKeyOf,
  type AutoImportEngine,
  type ImportInputs,
  type ImportMode,
  type ImportStatuses,
} from "./import-engine";

export interface AutoImport extends ImportStatuses {
  canApply: boolean;
  applyRunes(mode?: ImportMode): void;
  applySpells(mode?: ImportMode): void;
}

export function useAutoImport(
  reply: ChampionPageReply | undefined,
  selection: RuneSelection | undefined,
  position: LaneFilterId,
  preferred: SpellPair | undefined,
): AutoImport {
  const snapshot = useChampSelect();
  const { enabled } = useAutoImportSettings();
  const championId = selectedChampionId(snapshot);
  const canApply = canApplyImport(snapshot, reply, selection, position);
  const inputs: ImportInputs = {
    inChampSelect: isChampSelectPhase(snapshot),
    championId,
    enabled,
    canApply,
    runesKey: selection ? runesKeyOf(championId, selection) : undefined,
    spellsKey: spellsKeyOf(championId, position, preferred, reply),
    reply,
    selection,
    position,
    preferred,
    spell1Id: snapshot.spell1Id,
    spell2Id: snapshot.spell2Id,
  };

  const [statuses, setStatuses] = useState<ImportStatuses>({ runes: { kind: "idle" }, spells: { kind: "idle" } });
  const engine = useRef<AutoImportEngine | null>(null);
  engine.current ??= createAutoImportEngine({
    settingsReady: () => useAutoImportSettings.ready,
    readEnabled: () => useAutoImportSettings.read().enabled,
    onStatus: setStatuses,
  });
  const current = engine.current;

  useEffect(() => {
    current.open();
    return () => current.close();
  }, [current]);
  // The engine tells the relevant changes apart itself.
  useEffect(() => current.update(inputs));

  return {
    ...statuses,
    canApply,
    applyRunes: (mode) => current.applyRunes(mode),
    applySpells: (mode) => current.applySpells(mode),
  };
}
