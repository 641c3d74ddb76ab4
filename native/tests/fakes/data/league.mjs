// Documents of the fake League Client, shaped like the client's own (member names, nesting and the
// values' vocabulary), with made-up content.
import { CHAMPIONS } from './champions.mjs';
import { PLAYERS } from './players.mjs';
import { RUNE_TREES, STAT_SHARDS } from './runes.mjs';

export const QUEUE_INFO = {
  420: { name: 'Ranked Solo/Duo', shortName: 'Ranked Solo/Duo', type: 'RANKED_SOLO_5x5', gameMode: 'CLASSIC', mapId: 11, isRanked: true },
  440: { name: 'Ranked Flex', shortName: 'Ranked Flex', type: 'RANKED_FLEX_SR', gameMode: 'CLASSIC', mapId: 11, isRanked: true },
  400: { name: 'Normal Draft', shortName: 'Draft', type: 'NORMAL', gameMode: 'CLASSIC', mapId: 11, isRanked: false },
  450: { name: 'ARAM', shortName: 'ARAM', type: 'ARAM_UNRANKED_5x5', gameMode: 'ARAM', mapId: 12, isRanked: false },
};

export function gameflowSession(phase, queueId) {
  const q = QUEUE_INFO[queueId];
  return {
    gameClient: { observerServerIp: '', observerServerPort: 0, running: phase === 'InProgress', serverIp: '', serverPort: 0, visible: false },
    gameData: {
      gameId: q ? 7100000042 : 0,
      gameName: '',
      isCustomGame: false,
      password: '',
      playerChampionSelections: [],
      queue: {
        allowablePremadeSizes: q ? [1, 2] : [],
        areFreeChampionsAllowed: !q?.isRanked,
        description: q?.name ?? '',
        detailedDescription: '',
        gameMode: q?.gameMode ?? '',
        id: q ? Number(queueId) : -1,
        isRanked: q?.isRanked ?? false,
        mapId: q?.mapId ?? 0,
        name: q?.name ?? '',
        shortName: q?.shortName ?? '',
        type: q?.type ?? '',
      },
      spectatorsAllowed: false,
      teamOne: [],
      teamTwo: [],
    },
    gameDodge: { dodgeIds: [], phase: 'None', state: 'Invalid' },
    map: q ? { id: q.mapId, name: q.mapId === 12 ? 'Howling Abyss' : "Summoner's Rift", gameMode: q.gameMode } : {},
    phase,
  };
}

const page = (id, name, tree, sub, editable, order) => ({
  autoModifiedSelections: [],
  current: false,
  id,
  isActive: true,
  isDeletable: editable,
  isEditable: editable,
  isRecommendationOverride: false,
  isTemporary: false,
  isValid: true,
  lastModified: 1732000000000 + id,
  name,
  order,
  pageKeystone: null,
  primaryStyleId: tree.id,
  quickPlayChampionIds: [],
  recommendationChampionId: 0,
  recommendationIndex: 0,
  runeRecommendationId: '',
  selectedPerkIds: [
    ...tree.slots.map((s) => s.runes[0].id),
    ...sub.slots.slice(1, 3).map((s) => s.runes[0].id),
    STAT_SHARDS.offense[0], STAT_SHARDS.flex[0], STAT_SHARDS.defense[0],
  ],
  subStyleId: sub.id,
  uiPerks: [],
});

// Five fixed preset pages and one page of the player's own; two custom pages may exist.
export function defaultPages() {
  const [precision, domination, sorcery, inspiration, resolve] = RUNE_TREES;
  return [
    page(50, 'Precision: Conqueror', precision, resolve, false, 1),
    page(51, 'Domination: Electrocute', domination, sorcery, false, 2),
    page(52, 'Sorcery: Summon Aery', sorcery, inspiration, false, 3),
    page(53, 'Resolve: Grasp of the Undying', resolve, precision, false, 4),
    page(54, 'Inspiration: Glacial Augment', inspiration, sorcery, false, 5),
    page(1201, 'My mid page', domination, precision, true, 0),
  ];
}

export function summonerDoc(p) {
  return {
    accountId: 200000000 + p.summonerLevel,
    displayName: p.gameName,
    gameName: p.gameName,
    internalName: p.gameName.replace(/\s/g, ''),
    nameChangeFlag: false,
    percentCompleteForNextLevel: 42,
    privacy: 'PUBLIC',
    profileIconId: p.profileIconId,
    puuid: p.puuid,
    rerollPoints: { currentPoints: 250, maxRolls: 2, numberOfRolls: 0, pointsCostToRoll: 250, pointsToReroll: 0 },
    summonerId: 300000000 + p.summonerLevel,
    summonerLevel: p.summonerLevel,
    tagLine: p.tagLine,
    unnamed: false,
    xpSinceLastLevel: 1200,
    xpUntilNextLevel: 2976,
  };
}

export function defaultState() {
  return {
    phase: 'None',
    queueId: null,
    gameflowSession: null, // null: built from phase and queueId
    session: null, // no champion select
    pickable: CHAMPIONS.map((c) => c.id),
    pages: defaultPages(),
    currentPageId: 1201,
    maxCustomPages: 2,
    inventory: null, // null: built from the pages and maxCustomPages
    currentSummoner: summonerDoc(PLAYERS[0]),
    summoners: PLAYERS.map(summonerDoc),
    regionLocale: { locale: 'en_GB', region: 'EUW', webLanguage: 'en', webRegion: 'euw' },
    platformId: 'EUW1',
  };
}

// --- champion select ---------------------------------------------------------------------------

export const POSITIONS = ['top', 'jungle', 'middle', 'bottom', 'utility'];

export function member(cell, who, { ally, spells = [4, 14] }) {
  return {
    assignedPosition: ally ? POSITIONS[cell % 5] : '',
    cellId: cell,
    championId: 0,
    championPickIntent: 0,
    gameName: ally ? who.gameName : '',
    internalName: '',
    isHumanoid: false,
    nameVisibilityType: ally ? 'VISIBLE' : 'HIDDEN',
    obfuscatedPuuid: ally ? '' : `obf-${cell}`,
    obfuscatedSummonerId: 0,
    pickMode: 0,
    pickTurn: 0,
    playerAlias: '',
    playerType: 'PLAYER',
    puuid: ally ? who.puuid : '',
    selectedSkinId: 0,
    spell1Id: ally ? spells[0] : 0,
    spell2Id: ally ? spells[1] : 0,
    summonerId: ally ? 300000000 + cell : 0,
    tagLine: ally ? who.tagLine : '',
    team: ally ? 1 : 2,
    wardSkinId: -1,
  };
}

// A ranked draft: ten bans at once, then picks in the order 1-2-2-2-2-1, the player in cell 2.
export function draftSession({ localCell = 2 } = {}) {
  let id = 1;
  const action = (cell, type, pickTurn) => ({
    actorCellId: cell, championId: 0, completed: false, id: id++, isAllyAction: cell < 5,
    isInProgress: false, pickTurn, type,
  });
  const bans = Array.from({ length: 10 }, (_, cell) => action(cell, 'ban', 1));
  const pickOrder = [[0], [5, 6], [1, 2], [7, 8], [3, 4], [9]];
  const picks = pickOrder.map((cells, turn) => cells.map((c) => action(c, 'pick', turn + 1)));
  const people = [PLAYERS[0], ...Array.from({ length: 4 }, (_, i) => ({ gameName: `Teammate ${i + 1}`, tagLine: 'TST', puuid: `teammate-puuid-${i + 1}` }))];
  const allies = [1, 2, 0, 3, 4].map((k) => people[k]); // the player sits in cell 2
  return {
    actions: [bans, ...picks],
    allowBattleBoost: false,
    allowDuplicatePicks: false,
    allowLockedEvents: false,
    allowRerolling: false,
    allowSkinSelection: true,
    bans: { myTeamBans: [], numBans: 10, theirTeamBans: [] },
    benchChampions: [],
    benchEnabled: false,
    boostableSkinCount: 1,
    chatDetails: { mucJwtDto: { channelClaim: '', domain: 'champ-select', jwt: '', targetRegion: 'eu1' }, multiUserChatId: 'c1~test', multiUserChatPassword: '' },
    counter: 1,
    gameId: 7100000042,
    hasSimultaneousBans: true,
    hasSimultaneousPicks: false,
    isCustomGame: false,
    isLegacyChampSelect: false,
    isSpectating: false,
    localPlayerCellId: localCell,
    lockedEventIndex: -1,
    myTeam: allies.map((who, cell) => member(cell, who, { ally: true })),
    pickOrderSwaps: [],
    positionSwaps: [],
    rerollsRemaining: 0,
    showQuitButton: false,
    skipChampionSelect: false,
    theirTeam: Array.from({ length: 5 }, (_, k) => member(5 + k, null, { ally: false })),
    timer: { adjustedTimeLeftInPhase: 30000, internalNowInEpochMs: Date.now(), isInfinite: false, phase: 'PLANNING', totalTimeInPhase: 30000 },
    trades: [],
  };
}
