// The rune page as the page edits it, how it comes out of a statistics champion page, and the
// perk list the League client gets.
import type { ChampionPageReply } from "../../bridge/types";
import type { RuneSelection } from "../../persistence/rune-overrides";

export type { RuneSelection, SpellPair } from "../../persistence/rune-overrides";

// The part of a champion page reply that holds its runes.
export type RuneSource = Pick<ChampionPageReply, "primaryRunes" | "secondaryRunes" | "statMods">;

// 0 stands for a row the reply leaves empty.
const idAt = (list: readonly { id: number }[], index: number) => list[index]?.id ?? 0;

export function selectionFromBuild(reply: RuneSource): RuneSelection {
  const primary = reply.primaryRunes.runes;
  const secondary = reply.secondaryRunes.runes;
  return {
    primaryStyleId: reply.primaryRunes.tree.id,
    keystone: reply.primaryRunes.keystone.id,
    primaryRunes: [idAt(primary, 0), idAt(primary, 1), idAt(primary, 2)],
    subStyleId: reply.secondaryRunes.tree.id,
    secondaryRunes: [idAt(secondary, 0), idAt(secondary, 1)],
    shards: [reply.statMods.offense.id, reply.statMods.flex.id, reply.statMods.defense.id],
  };
}

// Keystone, the three primary runes, the two secondary runes, the three shards.
export function perkIdsOf(selection: RuneSelection): number[] {
  return [selection.keystone, ...selection.primaryRunes, ...selection.secondaryRunes, ...selection.shards];
}

// Two selections with the same key are the same page.
export function runeSelectionKey(selection: RuneSelection): string {
  return [
    selection.primaryStyleId,
    selection.keystone,
    selection.primaryRunes.join(","),
    selection.subStyleId,
    selection.secondaryRunes.join(","),
    selection.shards.join(","),
  ].join("|");
}

const sameList = (a: readonly number[], b: readonly number[]) =>
  a.length === b.length && a.every((value, index) => value === b[index]);

export function sameSelection(a: RuneSelection, b: RuneSelection): boolean {
  return (
    a.primaryStyleId === b.primaryStyleId &&
    a.keystone === b.keystone &&
    a.subStyleId === b.subStyleId &&
    sameList(a.primaryRunes, b.primaryRunes) &&
    sameList(a.secondaryRunes, b.secondaryRunes) &&
    sameList(a.shards, b.shards)
  );
}

// Whether the selection names both trees and a keystone: a page without them would reach the
// client as a page of zero ids, which it refuses.
export function hasRuneData(selection: RuneSelection | null | undefined): selection is RuneSelection {
  return Boolean(selection && selection.primaryStyleId && selection.subStyleId && selection.keystone);
}
