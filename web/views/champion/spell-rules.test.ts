import { describe, expect, it } from "vitest";
import { SUMMONER_SPELLS } from "../../tests/fixtures/champion";
import type { SpellPair } from "../../persistence/rune-overrides";
import {
  applyJungleSmite,
  chooseSpellForSlot,
  decideSpellPair,
  recommendedSpells,
  spellModeOf,
  spellOptionsForMode,
  type SpellSlot,
} from "./spell-rules";

// Flash 4, Smite 11, Ignite 14, Heal 7, Ghost 6, Teleport 12.
const pair = (spell1Id: number, spell2Id: number): SpellPair => ({ spell1Id, spell2Id });

describe("recommendedSpells", () => {
  it.each([
    ["the first two of the first set", [{ spells: [{ id: 4, name: "Flash" }, { id: 14, name: "Ignite" }, { id: 7, name: "Heal" }] }, { spells: [{ id: 12, name: "Teleport" }, { id: 6, name: "Ghost" }] }], pair(4, 14)],
    ["none with a first set of one spell", [{ spells: [{ id: 4, name: "Flash" }] }, { spells: [{ id: 12, name: "Teleport" }, { id: 6, name: "Ghost" }] }], undefined],
    ["none without sets", [], undefined],
    ["none without the key", undefined, undefined],
  ])("takes %s", (_, summonerSpells, expected) => {
    expect(recommendedSpells({ summonerSpells })).toStrictEqual(expected);
  });
});

describe("applyJungleSmite", () => {
  it.each<[string, SpellPair, string, SpellSlot | undefined, SpellPair]>([
    ["keeps Flash in slot 2", pair(6, 4), "jungle", undefined, pair(11, 4)],
    ["keeps slot 1 otherwise", pair(4, 6), "jungle", undefined, pair(4, 11)],
    ["keeps slot 1 without Flash", pair(14, 7), "jungle", undefined, pair(14, 11)],
    ["keeps the given slot", pair(4, 14), "jungle", "spell2Id", pair(11, 14)],
  ])("%s", (_, given, position, kept, expected) => {
    expect(applyJungleSmite(given, position, kept)).toStrictEqual(expected);
  });

  it.each<[string, SpellPair, string]>([
    ["outside the jungle", pair(4, 14), "middle"],
    ["with Smite already there", pair(14, 11), "jungle"],
  ])("hands back the same pair %s", (_, given, position) => {
    expect(applyJungleSmite(given, position)).toBe(given);
  });
});

describe("decideSpellPair", () => {
  it.each<[string, SpellPair, SpellPair, string, SpellPair | undefined, SpellPair, boolean, boolean]>([
    // name, build, client, position, explicit → pair, changed, needsFlash
    ["client (Heal, Flash), build (Flash, Ignite), middle: Flash stays in slot 2", pair(4, 14), pair(7, 4), "middle", undefined, pair(14, 4), true, false],
    ["a build without Flash gives its first spell", pair(14, 12), pair(4, 7), "middle", undefined, pair(4, 14), true, false],
    ["client (Flash, Heal) in the jungle takes Smite", pair(4, 14), pair(4, 7), "jungle", undefined, pair(4, 11), true, false],
    ["client (Ignite, Heal) in the jungle without Flash takes Smite", pair(4, 14), pair(14, 7), "jungle", undefined, pair(14, 11), true, false],
    ["client (Ignite, Smite) in the jungle stays", pair(4, 14), pair(14, 11), "jungle", undefined, pair(14, 11), false, false],
    ["top without Flash and without a pair asks the player", pair(4, 12), pair(14, 7), "top", undefined, pair(14, 7), false, true],
    ["an explicit pair is taken as it is", pair(4, 12), pair(14, 7), "top", pair(6, 14), pair(6, 14), true, false],
    ["an explicit (Ghost, Flash) in the jungle", pair(4, 12), pair(4, 7), "jungle", pair(6, 4), pair(11, 4), true, false],
    ["an explicit (Flash, Ghost) in the jungle", pair(4, 12), pair(4, 7), "jungle", pair(4, 6), pair(4, 11), true, false],
    ["an explicit pair equal to the client's", pair(4, 12), pair(6, 14), "top", pair(6, 14), pair(6, 14), false, false],
    ["the build already matches", pair(4, 14), pair(4, 14), "middle", undefined, pair(4, 14), false, false],
  ])("%s", (_, build, client, position, explicit, expected, changed, needsFlash) => {
    expect(decideSpellPair(build, client, position, explicit)).toStrictEqual({ pair: expected, changed, needsFlash });
  });
});

describe("chooseSpellForSlot", () => {
  it.each<[string, SpellPair, SpellSlot, number, string, SpellPair]>([
    ["jungle (Flash, Smite), Ignite for slot 2: Smite moves over", pair(4, 11), "spell2Id", 14, "jungle", pair(11, 14)],
    ["(Flash, Ignite), Ignite for slot 1: the two swap", pair(4, 14), "spell1Id", 14, "middle", pair(14, 4)],
    ["a new spell replaces the slot's own", pair(4, 14), "spell2Id", 12, "top", pair(4, 12)],
    ["the slot's own spell again keeps the pair", pair(4, 14), "spell1Id", 4, "middle", pair(4, 14)],
    ["the slot's own spell in the jungle adds Smite beside it", pair(4, 14), "spell1Id", 4, "jungle", pair(4, 11)],
    ["Smite chosen where Flash was swaps them", pair(4, 11), "spell1Id", 11, "jungle", pair(11, 4)],
  ])("%s", (_, given, slot, spellId, position, expected) => {
    expect(chooseSpellForSlot(given, slot, spellId, position)).toStrictEqual(expected);
  });
});

describe("spell modes", () => {
  it.each([
    ["aram", "CLASSIC", "ARAM"],
    ["swift", "", "SWIFTPLAY"],
    ["ranked", "URF", "URF"],
    ["ranked", "", "CLASSIC"],
    ["ranked", undefined, "CLASSIC"],
  ])("build mode %s with game mode %s gives %s", (buildMode, gameMode, expected) => {
    expect(spellModeOf(buildMode, gameMode)).toBe(expected);
  });

  it("offers the mode's spells without placeholders, by name", () => {
    const names = (mode: string) => spellOptionsForMode(SUMMONER_SPELLS, mode).map((spell) => spell.name);
    expect(names("CLASSIC")).toStrictEqual(["Barrier", "Cleanse", "Exhaust", "Flash", "Ghost", "Heal", "Ignite", "Smite", "Teleport"]);
    expect(names("ARAM")).toStrictEqual(["Barrier", "Cleanse", "Exhaust", "Flash", "Ghost", "Heal", "Ignite", "Mark"]);
    expect(names("NEXUSBLITZ")).toStrictEqual([]);
  });
});
