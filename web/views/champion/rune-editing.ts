// The rune editor's rules: how one pressed rune, shard or tree turns the selection into the next.
// A rune's row is the first row of its tree that holds it.
import type { RuneTreeFull } from "../../bridge/types";
import type { RuneSelection } from "../../persistence/rune-overrides";

// A shard id may sit in more than one row; its row tells the slot.
export const STAT_SHARD_ROWS = [
  { key: "offense", label: "Offense", ids: [5008, 5005, 5007] },
  { key: "flex", label: "Flex", ids: [5008, 5010, 5001] },
  { key: "defense", label: "Defense", ids: [5011, 5013, 5001] },
] as const;

export type ShardRow = 0 | 1 | 2;

export function rowOf(tree: RuneTreeFull | undefined, runeId: number): number {
  if (!tree) return -1;
  return tree.slots.findIndex((row) => row.some((rune) => rune.id === runeId));
}

const firstOfRow = (tree: RuneTreeFull, row: number) => tree.slots[row]?.[0]?.id ?? 0;
const primaryRunesOf = (tree: RuneTreeFull): RuneSelection["primaryRunes"] => [
  firstOfRow(tree, 1),
  firstOfRow(tree, 2),
  firstOfRow(tree, 3),
];
const secondaryRunesOf = (tree: RuneTreeFull): RuneSelection["secondaryRunes"] => [firstOfRow(tree, 1), firstOfRow(tree, 2)];

// Row 0 gives the keystone; row r (1 to 3) replaces primary rune r.
export function pickPrimaryRune(selection: RuneSelection, tree: RuneTreeFull, runeId: number): RuneSelection {
  const row = rowOf(tree, runeId);
  if (row === 0) return { ...selection, keystone: runeId };
  if (row < 1 || row > 3) return selection;
  const primaryRunes: RuneSelection["primaryRunes"] = [...selection.primaryRunes];
  primaryRunes[row - 1] = runeId;
  return { ...selection, primaryRunes };
}

// The two secondary runes always come from different rows: a rune replaces the one of its own
// row, else the older one gives way.
export function pickSecondaryRune(selection: RuneSelection, tree: RuneTreeFull, runeId: number): RuneSelection {
  const row = rowOf(tree, runeId);
  if (row < 1) return selection;
  const [first, second] = selection.secondaryRunes;
  if (rowOf(tree, first) === row) return { ...selection, secondaryRunes: [runeId, second] };
  if (rowOf(tree, second) === row) return { ...selection, secondaryRunes: [first, runeId] };
  return { ...selection, secondaryRunes: [second, runeId] };
}

export function pickShard(selection: RuneSelection, row: ShardRow, shardId: number): RuneSelection {
  const shards: RuneSelection["shards"] = [...selection.shards];
  shards[row] = shardId;
  return { ...selection, shards };
}

const treeById = (trees: readonly RuneTreeFull[], id: number) => trees.find((tree) => tree.id === id);

// Swapping the two trees: the new primary takes its first keystone (the old one when it has
// none) and its first runes, the new secondary its first runes of rows 1 and 2.
function swapped(selection: RuneSelection, primary: RuneTreeFull, secondary: RuneTreeFull): RuneSelection {
  return {
    ...selection,
    primaryStyleId: primary.id,
    keystone: primary.slots[0]?.[0]?.id ?? selection.keystone,
    primaryRunes: primaryRunesOf(primary),
    subStyleId: secondary.id,
    secondaryRunes: secondaryRunesOf(secondary),
  };
}

export function switchPrimaryTree(selection: RuneSelection, trees: readonly RuneTreeFull[], tree: RuneTreeFull): RuneSelection {
  if (tree.id === selection.primaryStyleId) return selection;
  if (tree.id === selection.subStyleId) {
    const oldPrimary = treeById(trees, selection.primaryStyleId);
    return oldPrimary ? swapped(selection, tree, oldPrimary) : selection;
  }
  return {
    ...selection,
    primaryStyleId: tree.id,
    keystone: firstOfRow(tree, 0),
    primaryRunes: primaryRunesOf(tree),
  };
}

export function switchSecondaryTree(selection: RuneSelection, trees: readonly RuneTreeFull[], tree: RuneTreeFull): RuneSelection {
  if (tree.id === selection.subStyleId) return selection;
  if (tree.id === selection.primaryStyleId) {
    const oldSecondary = treeById(trees, selection.subStyleId);
    return oldSecondary ? swapped(selection, oldSecondary, tree) : selection;
  }
  return { ...selection, subStyleId: tree.id, secondaryRunes: secondaryRunesOf(tree) };
}
