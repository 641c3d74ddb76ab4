import { describe, expect, it } from "vitest";
import { AHRI_PAGE, AHRI_SELECTION, championPage } from "../../tests/fixtures/champion";
import type { RuneSelection } from "../../persistence/rune-overrides";
import { hasRuneData, perkIdsOf, runeSelectionKey, sameSelection, selectionFromBuild } from "./build-selection";

describe("the rune selection", () => {
  it("comes out of a champion page and goes to the client keystone first", () => {
    expect(selectionFromBuild(AHRI_PAGE)).toStrictEqual(AHRI_SELECTION);
    expect(perkIdsOf(AHRI_SELECTION)).toStrictEqual([8112, 8139, 8140, 8135, 8226, 8210, 5008, 5008, 5011]);
    expect(runeSelectionKey(AHRI_SELECTION)).toBe("8100|8112|8139,8140,8135|8200|8226,8210|5008,5008,5011");
  });

  it("fills the rows a reply leaves out with 0 and drops extra runes", () => {
    const reply = championPage({
      primaryRunes: { tree: { id: 8100 }, keystone: { id: 8112 }, runes: [{ id: 8139 }] },
      secondaryRunes: { tree: { id: 8200 }, runes: [{ id: 8226 }, { id: 8210 }, { id: 8237 }] },
    });
    const selection = selectionFromBuild(reply);
    expect(selection.primaryRunes).toStrictEqual([8139, 0, 0]);
    expect(selection.secondaryRunes).toStrictEqual([8226, 8210]);
    expect(perkIdsOf(selection)).toHaveLength(9);
  });

  it.each<[string, Partial<RuneSelection>, boolean]>([
    ["the same page", {}, true],
    ["another keystone", { keystone: 8128 }, false],
    ["secondary runes in another order", { secondaryRunes: [8210, 8226] }, false],
    ["another flex shard", { shards: [5008, 5010, 5011] }, false],
    ["another secondary tree", { subStyleId: 8400 }, false],
  ])("compares %s", (_, change, same) => {
    const other = { ...AHRI_SELECTION, ...change };
    expect(sameSelection(AHRI_SELECTION, other)).toBe(same);
    expect(runeSelectionKey(AHRI_SELECTION) === runeSelectionKey(other)).toBe(same);
  });

  it.each<[string, RuneSelection | undefined, boolean]>([
    ["a full page", AHRI_SELECTION, true],
    ["no selection", undefined, false],
    ["no primary tree", { ...AHRI_SELECTION, primaryStyleId: 0 }, false],
    ["no secondary tree", { ...AHRI_SELECTION, subStyleId: 0 }, false],
    ["no keystone", { ...AHRI_SELECTION, keystone: 0 }, false],
  ])("has rune data with %s: %s", (_, selection, expected) => {
    expect(hasRuneData(selection)).toBe(expected);
  });
});
