// The player lookup proxy: checks the bearer "Authorization" and answers the account, summoner,
// ranked and match paths for the players of data/players.mjs; unknown players and matches get 404.
import crypto from 'node:crypto';
import { MATCHES_PER_PLAYER, PLAYERS, findPlayer, matchIdOf, matchOf, playerByPuuid, rankedEntries } from '../data/players.mjs';
import { startHttpsService } from './http.mjs';

const NOT_FOUND = { status: { message: 'Data not found - no results', status_code: 404 } };

export const proxyKind = {
  name: 'proxy',
  options: { 'api-key': { type: 'string' } },
  async start(opts, { tls, log, overrides }) {
    const apiKey = opts['api-key'] ?? crypto.randomBytes(32).toString('hex');
    const svc = await startHttpsService({
      service: 'proxy', tls, log, overrides,
      authorize(req) {
        if (req.headers.authorization !== `Bearer ${apiKey}`) {
          return { status: 401, body: { status: { message: 'Unauthorized', status_code: 401 } } };
        }
        return null;
      },
      handler(ctx) {
        const seg = ctx.url.pathname.split('/').slice(1).map(decodeURIComponent);
        const q = ctx.url.searchParams;
        const nf = () => ctx.send(404, NOT_FOUND);
        const route = seg.slice(0, 3).join('/');
        if (seg[0] !== 'v1') return nf();
        if (route === 'v1/account/by-riot-id' && seg.length === 5) {
          const p = findPlayer(seg[3], seg[4]);
          return p ? ctx.send(200, { puuid: p.puuid, gameName: p.gameName, tagLine: p.tagLine }) : nf();
        }
        if (route === 'v1/summoner/by-puuid' && seg.length === 5) {
          const p = playerByPuuid(seg[4]);
          if (!p || p.region !== seg[3]) return nf();
          return ctx.send(200, { id: p.summonerId, puuid: p.puuid, profileIconId: p.profileIconId, revisionDate: 1732000000000, summonerLevel: p.summonerLevel });
        }
        if (seg[1] === 'find' && seg.length === 4) {
          const p = findPlayer(seg[2], seg[3]);
          if (!p) return nf();
          const { puuid, gameName, tagLine, summonerLevel, profileIconId, region } = p;
          return ctx.send(200, { puuid, gameName, tagLine, summonerLevel, profileIconId, region });
        }
        if (route === 'v1/league/entries' && seg[3] === 'by-puuid' && seg.length === 6) {
          const p = playerByPuuid(seg[5]);
          if (!p || p.region !== seg[4]) return nf();
          return ctx.send(200, rankedEntries(p));
        }
        if (route === 'v1/matches/ids' && seg[3] === 'by-puuid' && seg.length === 6) {
          const p = playerByPuuid(seg[5]);
          if (!p || p.region !== seg[4]) return nf();
          return ctx.send(200, page(p, q).map((i) => matchIdOf(p, i)));
        }
        if (route === 'v1/matches/by-puuid' && seg.length === 5) {
          const p = playerByPuuid(seg[4]);
          if (!p || p.region !== seg[3]) return nf();
          return ctx.send(200, page(p, q).map((i) => matchOf(p, i)));
        }
        if (seg[1] === 'matches' && seg.length === 4) {
          for (const p of PLAYERS) {
            if (p.region !== seg[2]) continue;
            for (let i = 0; i < MATCHES_PER_PLAYER; i++) if (matchIdOf(p, i) === seg[3]) return ctx.send(200, matchOf(p, i));
          }
          return nf();
        }
        return nf();
      },
    });
    return { info: { origin: svc.origin, port: svc.port, apiKey, players: PLAYERS.map(({ gameName, tagLine, puuid, region }) => ({ gameName, tagLine, puuid, region })) }, close: () => svc.close() };
  },
};

// Match indices of one page: start/count as the program sends them, optionally one queue.
function page(p, q) {
  const start = Math.max(0, Number(q.get('start') ?? 0));
  const count = Math.max(0, Math.min(100, Number(q.get('count') ?? 20)));
  const queue = q.has('queue') ? Number(q.get('queue')) : null;
  const all = [];
  for (let i = 0; i < MATCHES_PER_PLAYER; i++) if (queue === null || matchOf(p, i).info.queueId === queue) all.push(i);
  return all.slice(start, start + count);
}
