// Rune trees in the static-data CDN's runesReforged.json shape, and the stat shards of the client.
const TREES = [
  [8000, 'Precision', '7201_Precision.png', [
    [8005, 'Press the Attack'], [8008, 'Lethal Tempo'], [8021, 'Fleet Footwork'], [8010, 'Conqueror']],
   [[9101, 'Absorb Life'], [9111, 'Triumph'], [8009, 'Presence of Mind']],
   [[9104, 'Legend: Alacrity'], [9105, 'Legend: Haste'], [9103, 'Legend: Bloodline']],
   [[8014, 'Coup de Grace'], [8017, 'Cut Down'], [8299, 'Last Stand']]],
  [8100, 'Domination', '7200_Domination.png', [
    [8112, 'Electrocute'], [8128, 'Dark Harvest'], [9923, 'Hail of Blades']],
   [[8126, 'Cheap Shot'], [8139, 'Taste of Blood'], [8143, 'Sudden Impact']],
   [[8137, 'Sixth Sense'], [8140, 'Grisly Mementos'], [8141, 'Deep Ward']],
   [[8135, 'Treasure Hunter'], [8105, 'Relentless Hunter'], [8106, 'Ultimate Hunter']]],
  [8200, 'Sorcery', '7202_Sorcery.png', [
    [8214, 'Summon Aery'], [8229, 'Arcane Comet'], [8230, 'Phase Rush']],
   [[8224, 'Axiom Arcanist'], [8226, 'Manaflow Band'], [8275, 'Nimbus Cloak']],
   [[8210, 'Transcendence'], [8234, 'Celerity'], [8233, 'Absolute Focus']],
   [[8237, 'Scorch'], [8232, 'Waterwalking'], [8236, 'Gathering Storm']]],
  [8300, 'Inspiration', '7203_Whimsy.png', [
    [8351, 'Glacial Augment'], [8360, 'Unsealed Spellbook'], [8369, 'First Strike']],
   [[8306, 'Hextech Flashtraption'], [8304, 'Magical Footwear'], [8321, 'Cash Back']],
   [[8313, 'Triple Tonic'], [8352, 'Time Warp Tonic'], [8345, 'Biscuit Delivery']],
   [[8347, 'Cosmic Insight'], [8410, 'Approach Velocity'], [8316, 'Jack Of All Trades']]],
  [8400, 'Resolve', '7204_Resolve.png', [
    [8437, 'Grasp of the Undying'], [8439, 'Aftershock'], [8465, 'Guardian']],
   [[8446, 'Demolish'], [8463, 'Font of Life'], [8401, 'Shield Bash']],
   [[8429, 'Conditioning'], [8444, 'Second Wind'], [8473, 'Bone Plating']],
   [[8451, 'Overgrowth'], [8453, 'Revitalize'], [8242, 'Unflinching']]],
];

const compact = (s) => s.replace(/[^A-Za-z]/g, '');

export const RUNE_TREES = TREES.map(([id, name, icon, ...slots]) => ({
  id,
  key: name,
  icon: `perk-images/Styles/${icon}`,
  name,
  slots: slots.map((runes) => ({
    runes: runes.map(([rid, rname]) => ({
      id: rid,
      key: compact(rname),
      icon: `perk-images/Styles/${name}/${compact(rname)}/${compact(rname)}.png`,
      name: rname,
      shortDesc: `${rname}: a <b>test</b> rune of the ${name} path.`,
      longDesc: `${rname} grants <lol-uikit-tooltipped-keyword key='LinkTooltip_Description_Adaptive'>adaptive</lol-uikit-tooltipped-keyword> power.<br><br><rules>Made for the PRAVIK tests.</rules>`,
    })),
  })),
}));

// Stat shards by row: offense, flex, defense.
export const STAT_SHARDS = {
  offense: [5008, 5005, 5007],
  flex: [5008, 5010, 5001],
  defense: [5011, 5013, 5001],
};

export const treeById = (id) => RUNE_TREES.find((t) => t.id === id);
