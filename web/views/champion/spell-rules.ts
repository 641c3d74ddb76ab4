// The summoner-spell rules: the only place where Flash and Smite are decided. A position is
// compared with "jungle", the same word for a lane filter id and a statistics role.
import type { BuildMode, ChampionPageReply, SummonerSpellInfo } from "../../bridge/types";
import type { SpellPair } from "../../persistence/rune-overrides";

export const FLASH_SPELL_ID = 4;
export const SMITE_SPELL_ID = 11;

export type SpellSlot = "spell1Id" | "spell2Id";

const otherSlot = (slot: SpellSlot): SpellSlot => (slot === "spell1Id" ? "spell2Id" : "spell1Id");
const holds = (pair: SpellPair, spellId: number) => pair.spell1Id === spellId || pair.spell2Id === spellId;
const samePair = (a: SpellPair, b: SpellPair) => a.spell1Id === b.spell1Id && a.spell2Id === b.spell2Id;

// The first two spells of the reply's first spell set.
export function recommendedSpells(reply: Pick<ChampionPageReply, "summonerSpells"> | null | undefined): SpellPair | undefined {
  const spells = reply?.summonerSpells?.[0]?.spells;
  const [first, second] = spells ?? [];
  if (!first || !second) return undefined;
  return { spell1Id: first.id, spell2Id: second.id };
}

// In the jungle Smite replaces the spell of the slot that is not kept; by default Flash in slot 2
// is kept, else slot 1. Outside the jungle, or with Smite already there, the same pair comes
// back, so a caller can tell that nothing was added.
export function applyJungleSmite(pair: SpellPair, position: string, keptSlot?: SpellSlot): SpellPair {
  if (position !== "jungle" || holds(pair, SMITE_SPELL_ID)) return pair;
  const kept = keptSlot ?? (pair.spell2Id === FLASH_SPELL_ID ? "spell2Id" : "spell1Id");
  return { ...pair, [otherSlot(kept)]: SMITE_SPELL_ID };
}

export interface SpellDecision {
  pair: SpellPair;
  // The client must be asked to change its spells.
  changed: boolean;
  // Nothing is imported: the player has to choose spells or put Flash into a client slot.
  needsFlash: boolean;
}

export function decideSpellPair(build: SpellPair, client: SpellPair, position: string, explicit?: SpellPair): SpellDecision {
  if (explicit) {
    const pair = applyJungleSmite(explicit, position);
    return { pair, changed: !samePair(pair, client), needsFlash: false };
  }
  if (!holds(client, FLASH_SPELL_ID)) {
    if (position !== "jungle") return { pair: client, changed: false, needsFlash: true };
    const pair = applyJungleSmite(client, position);
    return { pair, changed: pair !== client, needsFlash: false };
  }
  // Flash stays where the player put it.
  const other =
    position === "jungle" ? SMITE_SPELL_ID : build.spell1Id === FLASH_SPELL_ID ? build.spell2Id : build.spell1Id;
  const pair =
    client.spell1Id === FLASH_SPELL_ID
      ? { spell1Id: FLASH_SPELL_ID, spell2Id: other }
      : { spell1Id: other, spell2Id: FLASH_SPELL_ID };
  return { pair, changed: !samePair(pair, client), needsFlash: false };
}

// The spell picker's choice: the slot gets the spell; when the other slot held it, the two swap.
// In the jungle Smite then moves to the slot the player did not choose.
export function chooseSpellForSlot(pair: SpellPair, slot: SpellSlot, spellId: number, position: string): SpellPair {
  if (pair[slot] === spellId) return applyJungleSmite(pair, position, slot);
  const other = otherSlot(slot);
  const next: SpellPair = { ...pair, [slot]: spellId };
  if (pair[other] === spellId) next[other] = pair[slot];
  return applyJungleSmite(next, position, slot);
}

// The game-data mode name whose spells a build may use.
export function spellModeOf(buildMode: BuildMode | string, gameMode?: string): string {
  if (buildMode === "aram") return "ARAM";
  if (buildMode === "swift") return "SWIFTPLAY";
  return gameMode ? gameMode : "CLASSIC";
}

export function spellOptionsForMode(spells: Iterable<SummonerSpellInfo>, mode: string): SummonerSpellInfo[] {
  return [...spells]
    .filter((spell) => spell.modes.includes(mode) && !spell.id.includes("Placeholder"))
    .sort((a, b) => a.name.localeCompare(b.name));
}
