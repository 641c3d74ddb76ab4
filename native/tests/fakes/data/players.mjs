// Players known to the lookup proxy fake, and the match history it serves for them. The first is
// also the summoner logged in to the fake League Client.
import { CHAMPIONS, noise } from './champions.mjs';
import { ITEM_IDS } from './gamedata.mjs';
import { RUNE_TREES } from './runes.mjs';

const puuidOf = (seed) => {
  // 78 characters of the id alphabet, like the real ones.
  const abc = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  return Array.from({ length: 78 }, (_, i) => abc[Math.floor(noise(seed, i) * abc.length)]).join('');
};

export const PLAYERS = [
  { gameName: 'Blue Fox', tagLine: 'EUW', region: 'EUW1', summonerLevel: 187, profileIconId: 5367, tier: 'EMERALD', rank: 'II' },
  { gameName: 'Quiet Tide', tagLine: 'NA1', region: 'NA1', summonerLevel: 64, profileIconId: 29, tier: 'GOLD', rank: 'IV' },
  { gameName: 'Ünïcode Ward', tagLine: 'KR9', region: 'KR', summonerLevel: 412, profileIconId: 4568, tier: 'MASTER', rank: 'I' },
].map((p) => ({ ...p, puuid: puuidOf(`${p.gameName}#${p.tagLine}`), summonerId: `sid-${puuidOf(p.gameName).slice(0, 40)}` }));

// Other participants of generated matches.
const FILLERS = Array.from({ length: 12 }, (_, i) => ({
  gameName: `Filler ${i + 1}`, tagLine: `T${i}`, puuid: puuidOf(`filler${i}`),
}));

export const findPlayer = (gameName, tagLine) => PLAYERS.find((p) =>
  p.gameName.toLowerCase() === String(gameName).toLowerCase() && p.tagLine.toLowerCase() === String(tagLine).toLowerCase());
export const playerByPuuid = (puuid) => PLAYERS.find((p) => p.puuid === puuid);

export function rankedEntries(p) {
  const solo = { queueType: 'RANKED_SOLO_5x5', tier: p.tier, rank: p.rank, leaguePoints: 47, wins: 81, losses: 74 };
  const flex = { queueType: 'RANKED_FLEX_SR', tier: 'SILVER', rank: 'I', leaguePoints: 12, wins: 9, losses: 11 };
  return [solo, flex].map((e) => ({
    leagueId: `league-${e.queueType}`, queueType: e.queueType, tier: e.tier, rank: e.rank,
    summonerId: p.summonerId, puuid: p.puuid, leaguePoints: e.leaguePoints, wins: e.wins, losses: e.losses,
    veteran: false, inactive: false, freshBlood: false, hotStreak: e.queueType === 'RANKED_SOLO_5x5',
  }));
}

const QUEUE_CYCLE = [420, 420, 440, 400, 450];
const POSITIONS = ['TOP', 'JUNGLE', 'MIDDLE', 'BOTTOM', 'UTILITY'];
export const MATCHES_PER_PLAYER = 25;

export const matchIdOf = (p, i) => `${p.region}_${7100000000 + Math.floor(noise(p.puuid) * 1e6) * 100 + i}`;

export function matchOf(p, i) {
  const matchId = matchIdOf(p, i);
  const queueId = QUEUE_CYCLE[i % QUEUE_CYCLE.length];
  const aram = queueId === 450;
  const duration = 1200 + Math.floor(noise(matchId, 'dur') * 1200);
  const creation = 1732000000000 - i * 86400000;
  const others = FILLERS.slice(0).sort((a, b) => noise(matchId, a.puuid) - noise(matchId, b.puuid)).slice(0, 9);
  const people = [p, ...others];
  const champs = [...CHAMPIONS].sort((a, b) => noise(matchId, a.id) - noise(matchId, b.id)).slice(0, 10);
  const blueWins = noise(matchId, 'win') < 0.55;
  const participants = people.map((who, k) => {
    const c = champs[k];
    const teamId = k < 5 ? 100 : 200;
    const n = (x) => noise(matchId, k, x);
    const tree = RUNE_TREES[Math.floor(n('tree') * 5)];
    const sub = RUNE_TREES.find((t) => t.id !== tree.id);
    const items = ITEM_IDS.filter((id) => id !== 3400).sort((a, b) => n(a) - n(b));
    return {
      puuid: who.puuid,
      summonerName: '',
      riotIdGameName: who.gameName,
      riotIdTagline: who.tagLine,
      championId: c.id,
      championName: c.key,
      teamPosition: aram ? '' : POSITIONS[k % 5],
      individualPosition: aram ? 'Invalid' : POSITIONS[k % 5],
      gameEndedInEarlySurrender: false,
      champLevel: 10 + Math.floor(n('lvl') * 8),
      teamId,
      win: teamId === 100 ? blueWins : !blueWins,
      kills: Math.floor(n('k') * 14),
      deaths: Math.floor(n('d') * 10),
      assists: Math.floor(n('a') * 18),
      totalMinionsKilled: Math.floor(n('cs') * 260),
      neutralMinionsKilled: k % 5 === 1 ? 120 + Math.floor(n('jg') * 60) : Math.floor(n('jg') * 8),
      item0: items[0], item1: items[1], item2: items[2], item3: items[3], item4: 0, item5: items[5], item6: 3340,
      summoner1Id: 4, summoner2Id: k % 5 === 1 ? 11 : 14,
      roleBoundItem: 0,
      perks: {
        statPerks: { defense: 5011, flex: 5008, offense: 5005 },
        styles: [
          { description: 'primaryStyle', style: tree.id, selections: tree.slots.map((s) => ({ perk: s.runes[0].id, var1: 0, var2: 0, var3: 0 })) },
          { description: 'subStyle', style: sub.id, selections: sub.slots.slice(1, 3).map((s) => ({ perk: s.runes[1].id, var1: 0, var2: 0, var3: 0 })) },
        ],
      },
      visionScore: Math.floor(n('vs') * 60),
      totalDamageDealtToChampions: Math.floor(5000 + n('dmg') * 35000),
      goldEarned: Math.floor(6000 + n('gold') * 10000),
      // Members the program does not read.
      summonerLevel: 100, profileIcon: 29, doubleKills: 0, pentaKills: 0, challenges: { kda: 2.5 },
    };
  });
  return {
    metadata: { dataVersion: '2', matchId, participants: people.map((x) => x.puuid) },
    info: {
      endOfGameResult: 'GameComplete', gameCreation: creation, gameDuration: duration,
      gameEndTimestamp: i === 3 ? undefined : creation + duration * 1000 + 60000,
      gameId: Number(matchId.split('_')[1]), gameMode: aram ? 'ARAM' : 'CLASSIC', gameName: `teambuilder-match-${matchId}`,
      gameStartTimestamp: creation + 60000, gameType: 'MATCHED_GAME', gameVersion: '14.23.636.9417',
      mapId: aram ? 12 : 11, participants, platformId: p.region, queueId,
      teams: [{ teamId: 100, win: blueWins, bans: [], objectives: {} }, { teamId: 200, win: !blueWins, bans: [], objectives: {} }],
      tournamentCode: '',
    },
  };
}
