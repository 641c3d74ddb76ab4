// Writing a rune page and a summoner-spell pair to the League client. Both operations answer a
// result and never reject; their callers decide what to report.
import { invoke } from "../../bridge/commands";
import { errorMessage } from "../../bridge/native";
import type { ApplyRunePageArgs, ApplyRunePageStatus, ChampionPageReply } from "../../bridge/types";
import type { RuneSelection, SpellPair } from "../../persistence/rune-overrides";
import { perkIdsOf } from "./build-selection";
import { decideSpellPair, recommendedSpells } from "./spell-rules";

// The client link takes the first editable page whose name starts with the product's name as
// the system's own.
export const RUNE_PAGE_PREFIX = "PRAVIK — ";
export const NO_SPELL_DATA = "No spell data available";

export type RunePageResult =
  | { kind: "ok"; applied: Exclude<ApplyRunePageStatus, "nofreeslot"> }
  | { kind: "no-free-slot" }
  | { kind: "error"; message: string };

export type SpellImportResult =
  | { kind: "ok"; changed: boolean }
  | { kind: "needs-flash" }
  | { kind: "error"; message: string };

type ImportReply = Pick<ChampionPageReply, "champion" | "queue" | "summonerSpells">;

export function runePageArgs(reply: Pick<ChampionPageReply, "champion">, selection: RuneSelection): ApplyRunePageArgs {
  return {
    name: `${RUNE_PAGE_PREFIX}${reply.champion.name}`,
    primaryStyleId: selection.primaryStyleId,
    subStyleId: selection.subStyleId,
    selectedPerkIds: perkIdsOf(selection),
  };
}

export function runePageResultOf(status: ApplyRunePageStatus): RunePageResult {
  return status === "nofreeslot" ? { kind: "no-free-slot" } : { kind: "ok", applied: status };
}

// A plain call: the automatic import reports its outcomes itself.
export async function importRunePage(reply: Pick<ChampionPageReply, "champion">, selection: RuneSelection): Promise<RunePageResult> {
  try {
    const result = await invoke("lcu_apply_rune_page", { args: runePageArgs(reply, selection) });
    return runePageResultOf(result.status);
  } catch (error) {
    return { kind: "error", message: errorMessage(error) };
  }
}

// The client is asked only when the decided pair differs from its own, or when forced.
export async function importSummonerSpells(
  reply: ImportReply,
  position: string,
  clientSpell1Id: number,
  clientSpell2Id: number,
  preferred?: SpellPair,
  force = false,
): Promise<SpellImportResult> {
  try {
    const build = preferred ?? recommendedSpells(reply);
    if (!build) return { kind: "error", message: NO_SPELL_DATA };
    // ARAM never applies the jungle rule.
    const decidedPosition = reply.queue === "aram" ? "all" : position;
    const client = { spell1Id: clientSpell1Id, spell2Id: clientSpell2Id };
    const decision = decideSpellPair(build, client, decidedPosition, preferred);
    if (decision.needsFlash) return { kind: "needs-flash" };
    if (!decision.changed && !force) return { kind: "ok", changed: false };
    await invoke("lcu_set_my_spells", { spell1Id: decision.pair.spell1Id, spell2Id: decision.pair.spell2Id });
    return { kind: "ok", changed: true };
  } catch (error) {
    return { kind: "error", message: errorMessage(error) };
  }
}
