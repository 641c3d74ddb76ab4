// The champion statistics service: checks "X-API-Key" and answers the seven statistics paths with
// figures generated from the test roster (stable for the same request), echoing the filters asked.
// A second origin beside it answers whatever a redirect sends there.
import crypto from 'node:crypto';
import { CHAMPIONS, ROLES, bySlug, noise, round } from '../data/champions.mjs';
import { ITEM_IDS, itemName, spellName } from '../data/gamedata.mjs';
import { RUNE_TREES, STAT_SHARDS } from '../data/runes.mjs';
import { startHttpsService } from './http.mjs';

const GRADES = ['S+', 'S', 'S-', 'A+', 'A', 'A-', 'B+', 'B', 'B-', 'C'];
const item = (id) => ({ id, name: itemName(id) ?? `Item ${id}` });
const spell = (id) => ({ id, name: spellName(id) ?? `Spell ${id}` });
const champRef = (c) => ({ id: c.id, name: c.name, slug: c.slug });

function filters(url, extra = {}) {
  const q = url.searchParams;
  return {
    tier: q.get('tier') ?? 'emerald_plus',
    region: q.get('region') ?? 'global',
    ...extra,
  };
}

function figures(c, lane, f, patch) {
  const n = (k) => noise(c.id, lane, f.tier, f.region, patch, k);
  const winRate = round(46 + n('wr') * 8);
  const games = Math.round(2000 + n('games') * 60000);
  return { winRate, games, pickRate: round(1 + n('pr') * 12), banRate: round(n('br') * 20), n };
}

function tierlist(url, patch) {
  const f = filters(url);
  const lane = url.searchParams.get('lane');
  const rows = CHAMPIONS.flatMap((c) => c.roles
    .filter((r, i) => (lane ? r === lane : i === 0))
    .map((r) => {
      const x = figures(c, r, f, patch);
      return {
        cid: c.id, name: c.name, slug: c.slug, lane: r,
        winRate: x.winRate, winRateDelta: round(x.winRate - 50 + (x.n('d') - 0.5)),
        pickRate: x.pickRate, banRate: x.banRate, games: x.games,
        laneRate: round(r === c.roles[0] ? 70 + x.n('lr') * 29 : 5 + x.n('lr') * 25),
      };
    }))
    .sort((a, b) => b.winRate - a.winRate)
    .map((row, i, all) => ({ rank: i + 1, ...row, tier: Math.min(6, Math.floor((i / all.length) * 7)) }));
  const totalGames = rows.reduce((s, r) => s + r.games, 0);
  return {
    ...f, lane: lane ?? 'all', patch,
    totalGames,
    avgWinRate: round(rows.reduce((s, r) => s + r.winRate * r.games, 0) / Math.max(1, totalGames)),
    champions: rows,
  };
}

function matchups(c, lane, f, patch) {
  const entries = CHAMPIONS.filter((o) => o.id !== c.id).map((o) => {
    const oLane = o.roles.includes(lane) ? lane : o.roles[0];
    const n = noise(c.id, o.id, lane, f.tier, f.region, patch);
    return {
      champion: champRef(o), lane: oLane, winRate: round(44 + n * 12),
      games: Math.round(150 + n * 4000), delta2: round((n - 0.5) * 8),
    };
  });
  const sorted = [...entries].sort((a, b) => a.winRate - b.winRate);
  const byRole = {};
  for (const r of ROLES) {
    byRole[r] = entries.filter((e) => e.lane === r)
      .map((e) => ({ championId: e.champion.id, winRate: e.winRate, games: e.games, delta2: e.delta2 }));
  }
  return { weakAgainst: sorted.slice(0, 10), strongAgainst: sorted.reverse().slice(0, 10), matchupStatsByRole: byRole };
}

function build(c, lane, f, patch) {
  const n = (k) => noise(c.id, lane, patch, k);
  const primary = RUNE_TREES[Math.floor(n('p') * RUNE_TREES.length)];
  const secondaryChoices = RUNE_TREES.filter((t) => t.id !== primary.id);
  const secondary = secondaryChoices[Math.floor(n('s') * secondaryChoices.length)];
  const magic = c.damage[1] > 0.5;
  const core = magic ? [3020, 3089, 3157] : [3006, 6672, 3031];
  const rest = ITEM_IDS.filter((id) => !core.includes(id) && id !== 3400 && id !== 3340);
  const alt = (k) => rest.slice(k, k + 4).map((id, i) => ({ item: item(id), games: 400 - i * 50, winRate: round(50 + n(`a${k}${i}`) * 5) }));
  const smite = lane === 'jungle';
  return {
    startingItems: [{ items: [item(magic ? 1056 : 1055), item(2003)] }],
    coreBuild: [{ items: core.map(item) }],
    item4: alt(0), item5: alt(2), item6: alt(4),
    primaryRunes: {
      tree: { id: primary.id },
      keystone: { id: primary.slots[0].runes[0].id },
      runes: primary.slots.slice(1).map((s) => ({ id: s.runes[Math.floor(n(`r${s.runes[0].id}`) * s.runes.length)].id })),
    },
    secondaryRunes: { tree: { id: secondary.id }, runes: secondary.slots.slice(1, 3).map((s) => ({ id: s.runes[0].id })) },
    statMods: { offense: { id: STAT_SHARDS.offense[0] }, flex: { id: STAT_SHARDS.flex[0] }, defense: { id: STAT_SHARDS.defense[0] } },
    summonerSpells: [{ spells: [spell(4), spell(smite ? 11 : lane === 'support' ? 3 : 14)] }, { spells: [spell(4), spell(12)] }],
    skillPriority: { order: n('k') < 0.5 ? ['Q', 'E', 'W'] : ['Q', 'W', 'E'] },
  };
}

function championPage(c, url, patch, withMatchups = true) {
  const f = filters(url, { queue: url.searchParams.get('queue') ?? 'ranked' });
  const lane = url.searchParams.get('lane') ?? c.roles[0];
  const x = figures(c, lane, f, patch);
  const rank = 1 + Math.floor(x.n('rank') * 40);
  return {
    champion: { id: c.id, name: c.name, slug: c.slug },
    ...f, lane, patch, updatedAt: '2024-11-20T06:00:00Z',
    stats: {
      winRate: x.winRate, pickRate: x.pickRate, banRate: x.banRate, rank, rankTotal: 60, games: x.games,
      tierGrade: GRADES[Math.floor(x.n('g') * GRADES.length)], gameAverageWinRate: round(x.winRate - 0.4),
      damage: { physical: c.damage[0] * 100, magic: c.damage[1] * 100, true: c.damage[2] * 100 },
    },
    ...build(c, lane, f, patch),
    ...(withMatchups ? matchups(c, lane, f, patch) : {}),
  };
}

function opponentBuild(c, o, url, patch) {
  const q = url.searchParams;
  const lane = q.get('lane') ?? c.roles[0];
  const games = Math.round(50 + noise(c.id, o.id, lane) * 900);
  const options = (slot) => ITEM_IDS.filter((id) => id !== 3400).slice(slot, slot + 3).map((id, i) => {
    const g = Math.max(1, Math.round(games / (i + 2)));
    const wr = round(45 + noise(c.id, o.id, slot, i) * 12, 1);
    const half = round(98 / Math.sqrt(g), 1);
    return { item: item(id), games: g, winRate: wr, winRateInterval: [round(wr - half, 1), round(wr + half, 1)] };
  });
  return {
    queue: 'ranked', champion: { id: c.id }, opponent: { id: o.id }, lane,
    opponentLane: q.get('vslane') ?? o.roles[0], tier: q.get('tier') ?? 'emerald_plus',
    region: q.get('region') ?? 'global', patch: q.get('patch') || patch,
    evidence: { scope: 'single-opponent', selection: 'most-common' },
    matchup: { games },
    slots: [1, 2, 3, 4, 5, 6].map((slot) => ({ slot, options: options(slot) })),
  };
}

function synergy(c, url, patch) {
  const q = url.searchParams;
  const lane = q.get('lane') ?? c.roles[0];
  const byRole = {};
  for (const r of ROLES) {
    byRole[r] = CHAMPIONS.filter((o) => o.id !== c.id && o.roles.includes(r)).map((o) => {
      const n = noise('syn', c.id, o.id, r);
      return { championId: o.id, winRate: round(46 + n * 8), games: Math.round(100 + n * 3000), delta2: round((n - 0.5) * 6) };
    });
  }
  return {
    queue: 'ranked', champion: { id: c.id }, lane, tier: q.get('tier') ?? 'emerald_plus',
    region: q.get('region') ?? 'global', patch: q.get('patch') || patch, synergyStatsByRole: byRole,
  };
}

export const statsKind = {
  name: 'stats',
  options: { 'api-key': { type: 'string' }, patch: { type: 'string', default: '14.23' } },
  async start(opts, { tls, log, overrides }) {
    const apiKey = opts['api-key'] ?? crypto.randomBytes(32).toString('hex');
    const patch = opts.patch;
    const notFound = (what) => ({ error: 'not found', detail: what });
    const svc = await startHttpsService({
      service: 'stats', tls, log, overrides,
      authorize(req) {
        if (req.headers['x-api-key'] !== apiKey) return { status: 401, body: { error: 'invalid or missing API key' } };
        return null;
      },
      handler(ctx) {
        const p = ctx.url.pathname;
        if (ctx.req.method !== 'GET') return ctx.send(405, { error: 'method not allowed' });
        if (p === '/tierlist') return ctx.send(200, tierlist(ctx.url, patch));
        if (p === '/champions') return ctx.send(200, { champions: CHAMPIONS.map(champRef) });
        const m = p.match(/^\/champion\/([^/]+)(?:\/(build|counters|synergy|vs\/([^/]+)\/build))?$/);
        if (!m) return ctx.send(404, notFound(p));
        const c = bySlug(decodeURIComponent(m[1]));
        if (!c) return ctx.send(404, notFound(`champion ${decodeURIComponent(m[1])}`));
        if (!m[2]) return ctx.send(200, championPage(c, ctx.url, patch));
        if (m[2] === 'build') {
          const { weakAgainst, strongAgainst, matchupStatsByRole, ...page } = championPage(c, ctx.url, patch);
          return ctx.send(200, page);
        }
        if (m[2] === 'counters') {
          const page = championPage(c, ctx.url, patch);
          return ctx.send(200, { champion: page.champion, queue: page.queue, lane: page.lane, tier: page.tier, region: page.region, patch, weakAgainst: page.weakAgainst, strongAgainst: page.strongAgainst });
        }
        if (m[2] === 'synergy') return ctx.send(200, synergy(c, ctx.url, patch));
        const o = bySlug(decodeURIComponent(m[3]));
        if (!o) return ctx.send(404, notFound(`champion ${decodeURIComponent(m[3])}`));
        return ctx.send(200, opponentBuild(c, o, ctx.url, patch));
      },
    });
    // Another origin for redirects to point at: it checks no key and answers every GET with where
    // it was asked, so a test can see what a redirect carried there (its log: service "elsewhere").
    const elsewhere = await startHttpsService({
      service: 'elsewhere', tls, log, overrides,
      handler(ctx) {
        return ctx.send(200, { servedBy: 'elsewhere', path: ctx.req.url });
      },
    });
    return {
      info: { origin: svc.origin, port: svc.port, apiKey, patch, otherOrigin: elsewhere.origin },
      close: () => {
        svc.close();
        elsewhere.close();
      },
    };
  },
};

