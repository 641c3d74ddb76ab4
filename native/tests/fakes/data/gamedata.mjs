// Static game data in the shapes of the static-data CDN, the community mirror and the documentation
// host. Small and written for the tests; member names and nesting follow the real documents.
import { CHAMPIONS } from './champions.mjs';
import { RUNE_TREES } from './runes.mjs';

export const DEFAULT_VERSIONS = ['14.23.1', '14.22.1', '14.21.1', '14.20.1', 'lolpatch_7.20', '0.151.2'];

const ITEMS = [
  // id, name, plaintext, total, base, purchasable, tags, extra description
  ['1001', 'Boots', 'Slightly increases Move Speed', 300, 300, true, ['Boots'], '<attention>25</attention> Move Speed'],
  ['1036', 'Long Sword', 'Slightly increases Attack Damage', 350, 350, true, ['Damage'], '<attention>10</attention> Attack Damage'],
  ['1055', "Doran's Blade", 'Good starting item for attackers', 450, 450, true, ['Damage', 'Health'], '<attention>8</attention> Attack Damage<br><attention>80</attention> Health'],
  ['1056', "Doran's Ring", 'Good starting item for casters', 400, 400, true, ['SpellDamage', 'Mana'], '<attention>18</attention> Ability Power<br><attention>90</attention> Health'],
  ['2003', 'Health Potion', 'Consume to restore Health over time', 50, 50, true, ['Consumable'], '<active>Click to Consume:</active> restores <healing>120 Health</healing> over 15 seconds.'],
  ['3006', "Berserker's Greaves", 'Enhances Move Speed and Attack Speed', 1100, 500, true, ['Boots', 'AttackSpeed'], '<attention>35%</attention> Attack Speed<br><attention>45</attention> Move Speed'],
  ['3020', "Sorcerer's Shoes", 'Enhances Move Speed and magic damage', 1100, 800, true, ['Boots', 'MagicPenetration'], '<attention>12</attention> Magic Penetration<br><attention>45</attention> Move Speed'],
  ['3031', 'Infinity Edge', 'Massively enhances critical strikes', 3450, 625, true, ['Damage', 'CriticalStrike'], '<attention>65</attention> Attack Damage<br><attention>25%</attention> Critical Strike Chance'],
  ['3089', "Rabadon's Deathcap", 'Massively increases Ability Power', 3600, 1100, true, ['SpellDamage'], '<attention>130</attention> Ability Power'],
  ['3157', "Zhonya's Hourglass", 'Activate to become invulnerable but unable to take actions', 3250, 650, true, ['SpellDamage', 'Armor', 'Active'], '<attention>105</attention> Ability Power<br><attention>50</attention> Armor'],
  ['3340', 'Stealth Ward', 'Periodically place a Stealth Ward', 0, 0, true, ['Trinket', 'Vision'], '<active>Active - Trinket:</active> places a ward.'],
  // No plaintext at all, as some real entries have none.
  ['3400', 'Your Cut', null, 0, 0, false, [], '<passive>Your share of the bounty.</passive>', { inStore: false }],
  // Hidden from the shop, and one only a single champion can own.
  ['3513', 'Eye of the Herald', 'Summons the Herald', 0, 0, false, ['Active'], '<active>Crush to summon the Rift Herald.</active>', { inStore: false, hideFromAll: true, consumed: true }],
  ['3599', "Kalista's Black Spear", 'Binds an oath with an ally', 0, 0, false, ['Active'], '<active>Bind an ally.</active>', { requiredChampion: 'Kalista', inStore: false }],
  ['6672', 'Kraken Slayer', 'Every third attack deals bonus damage', 3100, 200, true, ['Damage', 'AttackSpeed'], '<attention>45</attention> Attack Damage<br><attention>40%</attention> Attack Speed'],
];

export function itemDocument(version) {
  const data = {};
  let x = 0;
  for (const [id, name, plaintext, total, base, purchasable, tags, stats, extra = {}] of ITEMS) {
    data[id] = {
      name,
      description: `<mainText><stats>${stats}</stats><br><br></mainText>`,
      colloq: ';',
      ...(plaintext === null ? {} : { plaintext }),
      into: [],
      image: { full: `${id}.png`, sprite: 'item0.png', group: 'item', x: (x % 10) * 48, y: Math.floor(x / 10) * 48, w: 48, h: 48 },
      gold: { base, purchasable, total, sell: Math.round(total * 0.7) },
      tags,
      maps: { 11: true, 12: true, 21: true, 22: false, 30: false },
      stats: {},
      ...extra,
    };
    x += 1;
  }
  return {
    type: 'item',
    version,
    basic: { name: '', rune: { isrune: false, tier: 1, type: 'red' }, gold: { base: 0, total: 0, sell: 0, purchasable: false } },
    data,
    groups: [{ id: 'BootsNormal', MaxGroupOwnable: '-1' }],
    tree: [{ header: 'START', tags: ['LANE', 'JUNGLE'] }],
  };
}

export const itemName = (id) => ITEMS.find((i) => i[0] === String(id))?.[1];
// The items a build or a match can hold: neither hidden nor bound to one champion.
export const ITEM_IDS = ITEMS.filter(([, , , , , , , , extra = {}]) => !extra.hideFromAll && !extra.requiredChampion)
  .map((i) => Number(i[0]));

const SPELLS = [
  // ddragon id, key, name, cooldown, summoner level, modes
  ['SummonerBarrier', '21', 'Barrier', 180, 4, ['ARAM', 'CLASSIC', 'URF', 'ARSR', 'ONEFORALL', 'CHERRY']],
  ['SummonerBoost', '1', 'Cleanse', 210, 9, ['ARAM', 'CLASSIC', 'URF', 'ONEFORALL']],
  ['SummonerDot', '14', 'Ignite', 180, 9, ['ARAM', 'CLASSIC', 'URF', 'ARSR', 'ONEFORALL']],
  ['SummonerExhaust', '3', 'Exhaust', 240, 4, ['ARAM', 'CLASSIC', 'URF', 'ONEFORALL']],
  ['SummonerFlash', '4', 'Flash', 300, 7, ['ARAM', 'CLASSIC', 'URF', 'ARSR', 'ONEFORALL', 'CHERRY']],
  ['SummonerHaste', '6', 'Ghost', 240, 1, ['ARAM', 'CLASSIC', 'URF', 'ONEFORALL']],
  ['SummonerHeal', '7', 'Heal', 240, 1, ['ARAM', 'CLASSIC', 'URF', 'ARSR', 'ONEFORALL']],
  ['SummonerSmite', '11', 'Smite', 15, 3, ['URF', 'CLASSIC', 'ONEFORALL']],
  ['SummonerTeleport', '12', 'Teleport', 300, 7, ['CLASSIC', 'ONEFORALL']],
  ['SummonerSnowball', '32', 'Mark', 80, 6, ['ARAM']],
  ['SummonerCherryFlash', '2202', 'Flash', 15, 1, ['CHERRY']],
  ['Summoner_UltBookPlaceholder', '54', 'Placeholder', 0, 1, ['CLASSIC']],
];

export function summonerDocument(version) {
  const data = {};
  SPELLS.forEach(([id, key, name, cd, level, modes], i) => {
    data[id] = {
      id,
      name,
      description: `${name}: a summoner spell made for the tests. Cooldown ${cd} seconds.`,
      tooltip: `{{ spellmodifierdescriptionappend }}${name} for the tests.`,
      maxrank: 1,
      cooldown: [cd],
      cooldownBurn: String(cd),
      cost: [0],
      costBurn: '0',
      datavalues: {},
      effect: [null],
      effectBurn: [null],
      vars: [],
      key,
      summonerLevel: level,
      modes,
      costType: 'No Cost',
      maxammo: '-1',
      range: [400],
      rangeBurn: '400',
      image: { full: `${id}.png`, sprite: 'spell0.png', group: 'spell', x: (i % 10) * 48, y: 0, w: 48, h: 48 },
      resource: 'No Cost',
    };
  });
  return { type: 'summoner', version, data };
}

export const spellName = (key) => SPELLS.find((s) => s[1] === String(key))?.[2];

export function runesDocument() {
  return RUNE_TREES;
}

export const QUEUES = [
  { queueId: 0, map: 'Custom games', description: null, notes: null },
  { queueId: 400, map: "Summoner's Rift", description: '5v5 Draft Pick games', notes: null },
  { queueId: 420, map: "Summoner's Rift", description: '5v5 Ranked Solo games', notes: null },
  { queueId: 430, map: "Summoner's Rift", description: '5v5 Blind Pick games', notes: 'Not used in the tests' },
  { queueId: 440, map: "Summoner's Rift", description: '5v5 Ranked Flex games', notes: null },
  { queueId: 450, map: 'Howling Abyss', description: '5v5 ARAM games', notes: null },
  { queueId: 490, map: "Summoner's Rift", description: 'Quickplay', notes: null },
  { queueId: 1700, map: 'Rings of Wrath', description: 'Arena', notes: null },
  { queueId: 1900, map: "Summoner's Rift", description: 'Pick URF games', notes: null },
];

const WORDS = {
  passive: ['Resolve', 'Momentum', 'Echo', 'Ember', 'Focus'],
  q: ['Swift Strike', 'Piercing Bolt', 'Sweeping Blade', 'Spark Lance', 'Hook Throw'],
  w: ['Guarded Step', 'Warding Pulse', 'Steel Will', 'Gale Wall', 'Shadow Veil'],
  e: ['Bright Lance', 'Leap Forward', 'Binding Light', 'Quick Dash', 'Tremor'],
  r: ['Final Hour', 'Grand Finale', 'Last Light', 'Storm Call', 'Deathmark'],
};

// The mirror's champion document (".../v1/champions/{id}.json").
export function championDocument(champ) {
  const pick = (slot) => WORDS[slot][champ.id % WORDS[slot].length];
  const base = `/lol-game-data/assets/ASSETS/Characters/${champ.key}/HUD/Icons2D`;
  const spell = (letter, i) => ({
    spellKey: letter,
    name: pick(letter),
    abilityIconPath: `${base}/${champ.key}_${letter.toUpperCase()}.png`,
    abilityVideoPath: `champion-abilities/${String(champ.id).padStart(4, '0')}/ability_${String(champ.id).padStart(4, '0')}_${letter.toUpperCase()}1.webm`,
    abilityVideoImagePath: '',
    cost: `${40 + i * 10} Mana`,
    cooldown: `${8 + i * 2}`,
    description: `${champ.name} uses ${pick(letter)}, dealing <magicDamage>{{ totaldamage }} magic damage</magicDamage> and <status>slowing</status> enemies by @SlowAmount*100@%.<br><br>\n<rules>Damage is\u00a0reduced against minions.</rules>`,
    dynamicDescription: `Deals @TotalDamage@ <magicDamage>magic damage</magicDamage>.`,
    range: [600, 600, 600, 600, 600, 600, 600],
    costCoefficients: [40, 45, 50, 55, 60, 0, 0],
    cooldownCoefficients: [8, 7.5, 7, 6.5, 6, 0, 0],
    coefficients: { coefficient1: 0.6, coefficient2: 0 },
    effectAmounts: { Effect1Amount: [0, 60, 90, 120, 150, 180, 0] },
    ammo: { ammoRechargeTime: [0, 0, 0, 0, 0, 0, 0], maxAmmo: [0, 0, 0, 0, 0, 0, 0] },
    maxLevel: letter === 'r' ? 3 : 5,
  });
  return {
    id: champ.id,
    name: champ.name,
    alias: champ.key,
    title: `the ${champ.roles[0]} champion of the tests`,
    shortBio: `${champ.name} is a champion of the PRAVIK test roster.`,
    tacticalInfo: { style: 5, difficulty: 2, damageType: champ.damage[0] > 0.5 ? 'kPhysical' : 'kMagic', attackType: 'kRanged' },
    playstyleInfo: { damage: 3, durability: 1, crowdControl: 2, mobility: 2, utility: 1 },
    squarePortraitPath: `/lol-game-data/assets/v1/champion-icons/${champ.id}.png`,
    stingerSfxPath: '',
    chooseVoPath: '',
    banVoPath: '',
    roles: champ.damage[0] > 0.5 ? ['fighter'] : ['mage'],
    recommendedItemDefaults: [],
    skins: [0, 1].map((n) => ({
      id: champ.id * 1000 + n,
      isBase: n === 0,
      name: n === 0 ? champ.name : `Test ${champ.name}`,
      splashPath: `/lol-game-data/assets/v1/champion-splashes/${champ.id}/${champ.id * 1000 + n}.jpg`,
      uncenteredSplashPath: `/lol-game-data/assets/v1/champion-splashes/uncentered/${champ.id}/${champ.id * 1000 + n}.jpg`,
      tilePath: `/lol-game-data/assets/v1/champion-tiles/${champ.id}/${champ.id * 1000 + n}.jpg`,
      loadScreenPath: `/lol-game-data/assets/ASSETS/Characters/${champ.key}/Skins/Base/${champ.key}LoadScreen.jpg`,
      rarity: 'kNoRarity',
      isLegacy: false,
    })),
    passive: {
      name: `${champ.name}'s ${pick('passive')}`,
      abilityIconPath: `${base}/${champ.key}_Passive.png`,
      abilityVideoPath: '',
      abilityVideoImagePath: '',
      description: `After three hits, ${champ.name} gains <speed>{{ ms }}% Move Speed</speed> for 2\tseconds.  `,
    },
    spells: ['q', 'w', 'e', 'r'].map(spell),
  };
}

// The ddragon champion list is not read by the program but keeps the CDN complete for the page.
export function championListDocument(version) {
  const data = {};
  for (const c of CHAMPIONS) {
    data[c.key] = {
      version, id: c.key, key: String(c.id), name: c.name, title: `the ${c.roles[0]} champion of the tests`,
      blurb: `${c.name} is a champion of the PRAVIK test roster.`, tags: [], partype: 'Mana',
      image: { full: `${c.key}.png`, sprite: 'champion0.png', group: 'champion', x: 0, y: 0, w: 48, h: 48 },
    };
  }
  return { type: 'champion', format: 'standAloneComplex', version, data };
}
