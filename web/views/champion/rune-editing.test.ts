import { describe, expect, it } from "vitest";
import { AHRI_SELECTION, RUNE_TREES } from "../../tests/fixtures/champion";
import type { RuneSelection } from "../../persistence/rune-overrides";
import { pickPrimaryRune, pickSecondaryRune, pickShard, switchPrimaryTree, switchSecondaryTree } from "./rune-editing";

const AHRI = AHRI_SELECTION;

const [precision, domination, sorcery, resolve] = RUNE_TREES as [
  (typeof RUNE_TREES)[number],
  (typeof RUNE_TREES)[number],
  (typeof RUNE_TREES)[number],
  (typeof RUNE_TREES)[number],
];

describe("the editing rules", () => {
  it.each<[string, number, Partial<RuneSelection>]>([
    ["a keystone", 8128, { keystone: 8128 }],
    ["a rune of row 2", 8141, { primaryRunes: [8139, 8141, 8135] }],
    ["a rune of another tree changes nothing", 8226, {}],
  ])("primary pick: %s", (_, runeId, change) => {
    expect(pickPrimaryRune(AHRI, domination, runeId)).toStrictEqual({ ...AHRI, ...change });
  });

  it.each<[string, RuneSelection["secondaryRunes"], number, RuneSelection["secondaryRunes"]]>([
    ["rows 1 and 2, then row 3: the older one gives way", [8226, 8210], 8237, [8210, 8237]],
    ["a rune of the first one's row replaces it", [8226, 8210], 8275, [8275, 8210]],
    ["a rune of the second one's row replaces it", [8226, 8210], 8234, [8226, 8234]],
    ["rows 3 and 1, then row 2", [8237, 8224], 8233, [8224, 8233]],
    ["a keystone changes nothing", [8226, 8210], 8229, [8226, 8210]],
    ["a rune of no row changes nothing", [8226, 8210], 9999, [8226, 8210]],
  ])("secondary pick: %s", (_, secondaryRunes, runeId, expected) => {
    expect(pickSecondaryRune({ ...AHRI, secondaryRunes }, sorcery, runeId).secondaryRunes).toStrictEqual(expected);
  });

  it("puts a shard into its row's place, whatever other row holds the same id", () => {
    expect(pickShard(AHRI, 1, 5001).shards).toStrictEqual([5008, 5001, 5011]);
    expect(pickShard(AHRI, 2, 5001).shards).toStrictEqual([5008, 5008, 5001]);
  });

  it("swaps the trees from either picker: the other tree's first runes on both sides", () => {
    const swappedPage: RuneSelection = {
      ...AHRI,
      primaryStyleId: 8200,
      keystone: 8214,
      primaryRunes: [8224, 8210, 8237],
      subStyleId: 8100,
      secondaryRunes: [8126, 8137],
    };
    expect(switchPrimaryTree(AHRI, RUNE_TREES, sorcery)).toStrictEqual(swappedPage);
    expect(switchSecondaryTree(AHRI, RUNE_TREES, domination)).toStrictEqual(swappedPage);
  });

  it("switches one tree and keeps the other", () => {
    expect(switchPrimaryTree(AHRI, RUNE_TREES, precision)).toStrictEqual({
      ...AHRI,
      primaryStyleId: 8000,
      keystone: 8005,
      primaryRunes: [9101, 9104, 8014],
    });
    expect(switchSecondaryTree(AHRI, RUNE_TREES, resolve)).toStrictEqual({ ...AHRI, subStyleId: 8400, secondaryRunes: [8446, 8429] });
  });

  it("changes nothing for the current tree, or a swap with a tree that is not loaded", () => {
    expect(switchPrimaryTree(AHRI, RUNE_TREES, domination)).toBe(AHRI);
    expect(switchSecondaryTree(AHRI, RUNE_TREES, sorcery)).toBe(AHRI);
    expect(switchPrimaryTree(AHRI, [sorcery], sorcery)).toBe(AHRI);
    expect(switchSecondaryTree(AHRI, [domination], domination)).toBe(AHRI);
  });

  it("keeps the old keystone when the new primary tree of a swap has none", () => {
    const keystoneless = { ...sorcery, slots: [[], ...sorcery.slots.slice(1)] };
    expect(switchPrimaryTree(AHRI, [domination, keystoneless], keystoneless).keystone).toBe(8112);
  });
});
