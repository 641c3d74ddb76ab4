// The auto-import engine without React: it is told the inputs of every render and writes the
// shown build's rune page and summoner spells to the client 500 ms after the last relevant
// change. A result that is no longer current (another generation, champion, page or spell key)
// is dropped: no status, no event, no applied mark.
import { buildModeOf, isChampSelectPhase, selectedChampionId } from "../../../bridge/snapshot";
import type { ChampSelectSnapshot, ChampionPageReply, LaneFilterId } from "../../../bridge/types";
import { laneToRole } from "../../../filters/roles";
import { track } from "../../../telemetry/events";
import {
  importRunePage,
  importSummonerSpells,
  recommendedSpells,
  runeSelectionKey,
  type RunePageResult,
  type RuneSelection,
  type SpellImportResult,
  type SpellPair,
} from "../../champion";
import { classifyImportFailure } from "./classify-failure";
import { createImportQueue } from "./import-queue";
import { IDLE, PENDING, type RuneImportStatus, type SpellImportStatus } from "./import-status";

export const AUTO_IMPORT_DELAY_MS = 500;

export type ImportMode = "auto" | "manual";

export interface ImportStatuses {
  runes: RuneImportStatus;
  spells: SpellImportStatus;
}

export interface ImportInputs {
  inChampSelect: boolean;
  championId: number;
  // The switch of the auto-import setting, as the page last rendered it.
  enabled: boolean;
  canApply: boolean;
  runesKey: string | undefined;
  spellsKey: string | undefined;
  reply: ChampionPageReply | undefined;
  selection: RuneSelection | undefined;
  position: LaneFilterId;
  preferred: SpellPair | undefined;
  spell1Id: number;
  spell2Id: number;
}

export interface ImportEngineDeps {
  importRunePage?: typeof importRunePage;
  importSummonerSpells?: typeof importSummonerSpells;
  // Resolves once the settings file has been read.
  settingsReady(): Promise<void>;
  // The switch as stored right now.
  readEnabled(): boolean;
  onStatus(statuses: ImportStatuses): void;
}

export interface AutoImportEngine {
  open(): void;
  close(): void;
  update(inputs: ImportInputs): void;
  applyRunes(mode?: ImportMode): void;
  applySpells(mode?: ImportMode): void;
  statuses(): ImportStatuses;
}

export function runesKeyOf(championId: number, selection: RuneSelection): string {
  return `${championId}:${runeSelectionKey(selection)}`;
}

// The preference when there is one, else the reply's recommended pair; without either the ids
// are empty, and the import then fails with its own text.
export function spellsKeyOf(
  championId: number,
  position: LaneFilterId,
  preferred: SpellPair | undefined,
  reply: ChampionPageReply | undefined,
): string {
  const pair = preferred ?? recommendedSpells(reply);
  const ids = pair ? [pair.spell1Id, pair.spell2Id] : ["", ""];
  return [championId, position, preferred ? "preferred" : "build", ...ids].join(":");
}

// Whether the reply is the build of what the client shows: the selected champion, the build
// mode of the queue and, in ranked play, the chosen lane.
export function canApplyImport(
  snapshot: ChampSelectSnapshot,
  reply: ChampionPageReply | undefined,
  selection: RuneSelection | undefined,
  position: LaneFilterId,
): boolean {
  const championId = selectedChampionId(snapshot);
  if (!isChampSelectPhase(snapshot) || championId === 0 || !reply || !selection) return false;
  if (reply.champion.id !== championId) return false;
  const mode = buildModeOf(snapshot);
  if (reply.queue !== mode) return false;
  return mode !== "ranked" || position === "all" || reply.lane === laneToRole(position);
}

const samePair = (a: SpellPair | undefined, b: SpellPair | undefined) =>
  a === b || (a !== undefined && b !== undefined && a.spell1Id === b.spell1Id && a.spell2Id === b.spell2Id);

// Any of these re-arms the debounce.
function debounceInputsChanged(a: ImportInputs, b: ImportInputs): boolean {
  return (
    a.enabled !== b.enabled ||
    a.canApply !== b.canApply ||
    a.runesKey !== b.runesKey ||
    a.spellsKey !== b.spellsKey ||
    a.reply !== b.reply ||
    (a.selection === undefined ? "" : runeSelectionKey(a.selection)) !==
      (b.selection === undefined ? "" : runeSelectionKey(b.selection)) ||
    a.championId !== b.championId ||
    a.position !== b.position ||
    !samePair(a.preferred, b.preferred) ||
    a.spell1Id !== b.spell1Id ||
    a.spell2Id !== b.spell2Id
  );
}

function reportRunes(result: RunePageResult, championId: number, position: LaneFilterId, mode: ImportMode) {
  if (result.kind === "ok") track("auto_import.runes_applied", { championId, position, source: mode });
  else if (result.kind === "no-free-slot") track("auto_import.failed", { target: "runes", reason: "nofreeslot", championId });
  else track("auto_import.failed", { target: "runes", reason: classifyImportFailure(result.message), championId });
}

function reportSpells(result: SpellImportResult, championId: number, position: LaneFilterId, mode: ImportMode) {
  if (result.kind === "ok") track("auto_import.spells_applied", { championId, position, source: mode });
  else if (result.kind === "error") {
    track("auto_import.failed", { target: "spells", reason: classifyImportFailure(result.message), championId });
  }
}

export function createAutoImportEngine(deps: ImportEngineDeps): AutoImportEngine {
  const writeRunePage = deps.importRunePage ?? importRunePage;
  const writeSpells = deps.importSummonerSpells ?? importSummonerSpells;
  const runesQueue = createImportQueue();
  const spellsQueue = createImportQueue();
  let statuses: ImportStatuses = { runes: IDLE, spells: IDLE };
  let opened = false;
  let generation = 0;
  let spellsImported = false;
  let latest: ImportInputs | undefined;
  // What the last update saw; none right after opening, so the first update counts as a change.
  let previous: ImportInputs | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let arming = 0;

  const setStatuses = (next: Partial<ImportStatuses>) => {
    const runes = next.runes ?? statuses.runes;
    const spells = next.spells ?? statuses.spells;
    if (runes === statuses.runes && spells === statuses.spells) return;
    statuses = { runes, spells };
    deps.onStatus(statuses);
  };

  const newGeneration = () => {
    generation += 1;
    runesQueue.reset();
    spellsQueue.reset();
    spellsImported = false;
    setStatuses({ runes: IDLE, spells: IDLE });
  };

  // The view stays open through the game: what was imported in that champion select still holds,
  // so the results stay and only an import that was under way (whose result is now dropped)
  // goes back to idle. Nothing starts, as nothing can be applied outside champion select.
  const endChampSelect = () => {
    generation += 1;
    runesQueue.reset();
    spellsQueue.reset();
    spellsImported = false;
    setStatuses({
      runes: statuses.runes.kind === "pending" ? IDLE : statuses.runes,
      spells: statuses.spells.kind === "pending" ? IDLE : statuses.spells,
    });
  };

  const disarm = () => {
    clearTimeout(timer);
    timer = undefined;
    arming += 1;
  };

  const startRunes = (mode: ImportMode) => {
    const inputs = latest;
    if (!opened || !inputs) return;
    const { reply, selection, runesKey: key, championId, position } = inputs;
    if (!reply || !selection || key === undefined || !inputs.canApply) return;
    if (mode === "auto" && !runesQueue.needsImport(key)) return;
    const started = generation;
    const current = () => opened && generation === started && latest?.canApply === true && latest.runesKey === key;
    setStatuses({ runes: PENDING });
    runesQueue.enqueue({
      key,
      canRun: () => current() && (mode === "manual" || deps.readEnabled()),
      run: async () => {
        const result = await writeRunePage(reply, selection);
        if (!current()) return false;
        setStatuses({ runes: result });
        reportRunes(result, championId, position, mode);
        return result.kind === "ok";
      },
    });
  };

  const startSpells = (mode: ImportMode) => {
    const inputs = latest;
    if (!opened || !inputs) return;
    const { reply, spellsKey: key, championId, position, preferred } = inputs;
    if (!reply || key === undefined || !inputs.canApply) return;
    if (mode === "auto" && !spellsQueue.needsImport(key)) return;
    const started = generation;
    const current = () => opened && generation === started && latest?.canApply === true && latest.spellsKey === key;
    setStatuses({ spells: PENDING });
    spellsQueue.enqueue({
      key,
      canRun: () => current() && (mode === "manual" || deps.readEnabled()),
      run: async () => {
        // The first automatic import asks the client only for a change; later ones insist.
        const force = spellsImported || mode === "manual";
        spellsImported = true;
        const client = latest ?? inputs;
        const result = await writeSpells(reply, position, client.spell1Id, client.spell2Id, preferred, force);
        if (!current()) return false;
        setStatuses({ spells: result });
        reportSpells(result, championId, position, mode);
        return result.kind === "ok";
      },
    });
  };

  const fire = async (token: number, runes: boolean, spells: boolean) => {
    await deps.settingsReady();
    if (token !== arming || !opened || !deps.readEnabled()) return;
    if (runes) startRunes("auto");
    if (spells) startSpells("auto");
  };

  const rearm = (inputs: ImportInputs) => {
    disarm();
    const { runesKey, spellsKey } = inputs;
    if (!inputs.enabled || !inputs.canApply || runesKey === undefined) return;
    const runes = runesQueue.needsImport(runesKey);
    const spells = spellsKey !== undefined && spellsQueue.needsImport(spellsKey);
    if (!runes && !spells) return;
    const token = arming;
    timer = setTimeout(() => void fire(token, runes, spells), AUTO_IMPORT_DELAY_MS);
  };

  return {
    open() {
      opened = true;
      previous = undefined;
      newGeneration();
    },
    close() {
      opened = false;
      disarm();
      generation += 1;
      runesQueue.reset();
      spellsQueue.reset();
    },
    update(inputs) {
      const before = previous;
      latest = inputs;
      previous = inputs;
      if (!opened) return;
      if (before && before.inChampSelect !== inputs.inChampSelect) {
        if (inputs.inChampSelect) newGeneration();
        else endChampSelect();
      }
      if (!before || before.runesKey !== inputs.runesKey) {
        const applied = inputs.runesKey !== undefined && runesQueue.isApplied(inputs.runesKey);
        setStatuses({ runes: applied ? { kind: "ok", applied: "skipped" } : IDLE });
      }
      if (!before || before.spellsKey !== inputs.spellsKey) {
        const applied = inputs.spellsKey !== undefined && spellsQueue.isApplied(inputs.spellsKey);
        setStatuses({ spells: applied ? { kind: "ok", changed: false } : IDLE });
      }
      if (before?.enabled && !inputs.enabled) {
        setStatuses({
          runes: statuses.runes.kind === "pending" ? IDLE : statuses.runes,
          spells: statuses.spells.kind === "pending" ? IDLE : statuses.spells,
        });
      }
      if (!before || debounceInputsChanged(before, inputs)) rearm(inputs);
    },
    applyRunes: (mode = "manual") => startRunes(mode),
    applySpells: (mode = "manual") => startSpells(mode),
    statuses: () => statuses,
  };
}
