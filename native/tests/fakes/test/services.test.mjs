// The statistics service, the lookup proxy and the analytics host.
import assert from 'node:assert/strict';
import https from 'node:https';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { httpsRequest, startAnalytics, startProxy, startStats } from '../lib/index.mjs';
import { testPki } from './helpers.mjs';

const pki = testPki();

describe('fake statistics service', () => {
  let s;
  const get = (p, key = s.apiKey) => httpsRequest(`${s.origin}${p}`, { ca: pki.ca, headers: key ? { 'X-API-Key': key } : {} });
  before(async () => { s = await startStats({ pkiDir: pki.dir, apiKey: 'a'.repeat(64) }); });
  after(() => s.stop());

  test('refuses a missing or wrong key', async () => {
    assert.equal((await get('/tierlist', null)).status, 401);
    assert.equal((await get('/tierlist', 'b'.repeat(64))).status, 401);
  });

  test('serves the tier list, champion list and champion pages with the filters echoed', async () => {
    const tl = (await get('/tierlist?tier=emerald_plus&lane=middle')).json;
    assert.equal(tl.patch, '14.23');
    assert.ok(tl.champions.length > 0 && tl.champions.every((r) => r.lane === 'middle'));
    assert.deepEqual(Object.keys(tl.champions[0]).sort(), ['banRate', 'cid', 'games', 'lane', 'laneRate', 'name', 'pickRate', 'rank', 'slug', 'tier', 'winRate', 'winRateDelta']);
    assert.equal((await get('/champions')).json.champions.find((c) => c.id === 103).slug, 'ahri');
    const page = (await get('/champion/ahri?queue=ranked&tier=diamond_plus&region=euw')).json;
    assert.deepEqual([page.champion.id, page.queue, page.tier, page.region, page.lane], [103, 'ranked', 'diamond_plus', 'euw', 'middle']);
    assert.equal(page.primaryRunes.runes.length, 3);
    assert.equal((await get('/champion/a%2Fb')).status, 404);
    const vs = (await get('/champion/ahri/vs/zed/build?tier=emerald_plus&region=global&lane=middle&vslane=middle&patch=')).json;
    assert.deepEqual([vs.opponent.id, vs.evidence.scope, vs.slots.length], [238, 'single-opponent', 6]);
    const syn = (await get('/champion/thresh/synergy?tier=emerald_plus&region=global&lane=support&patch=14.23')).json;
    assert.equal(Array.isArray(syn.synergyStatsByRole), false);
    assert.ok(syn.synergyStatsByRole.bottom.length > 0);
  });

  test('answers a chosen status and body, and logs requests with their headers', async () => {
    await s.control.clearLog();
    await s.control.override({ path: '/champion/x', status: 404, bodyText: 'not found' });
    const r = await get('/champion/x?tier=a');
    assert.deepEqual([r.status, r.text], [404, 'not found']);
    const [entry] = await s.control.log();
    assert.equal(entry.path, '/champion/x?tier=a');
    assert.equal(entry.headers['x-api-key'], 'a'.repeat(64));
  });

  test('trickles a body a byte at a time under its full length', async () => {
    await s.control.override({ path: '/tierlist', action: 'trickle', intervalMs: 60, bodyText: '[1,2]', times: 1 });
    const chunks = await new Promise((resolve, reject) => {
      const req = https.request(`${s.origin}/tierlist`, { ca: pki.ca, headers: { 'X-API-Key': s.apiKey }, agent: false }, (res) => {
        const got = [];
        const start = Date.now();
        assert.equal(res.headers['content-length'], '5');
        res.on('data', (chunk) => got.push([chunk.toString(), Date.now() - start]));
        res.on('end', () => resolve(got));
        res.on('error', reject);
      });
      req.on('error', reject);
      req.end();
    });
    assert.deepEqual(chunks.map(([text]) => text), ['[', '1', ',', '2', ']']);
    assert.ok(chunks.at(-1)[1] >= 4 * 50, `the last byte came after ${chunks.at(-1)[1]} ms`);
  });
});

test('fake statistics service: the other origin answers anything and logs it apart', async () => {
  const s = await startStats({ pkiDir: pki.dir });
  try {
    await s.control.override({ service: 'stats', path: '/tierlist', status: 302, headers: { location: `${s.otherOrigin}/tierlist?x=1` } });
    const r = await httpsRequest(`${s.origin}/tierlist`, { ca: pki.ca, headers: { 'X-API-Key': s.apiKey } });
    assert.deepEqual([r.status, r.headers.location], [302, `${s.otherOrigin}/tierlist?x=1`]);
    const there = await httpsRequest(`${s.otherOrigin}/tierlist?x=1`, { ca: pki.ca });
    assert.deepEqual([there.status, there.json], [200, { servedBy: 'elsewhere', path: '/tierlist?x=1' }]);
    const log = await s.control.log();
    assert.deepEqual(log.map((e) => [e.service, e.path]), [['stats', '/tierlist'], ['elsewhere', '/tierlist?x=1']]);
  } finally {
    await s.stop();
  }
});

describe('fake lookup proxy', () => {
  let p;
  const get = (path, auth = `Bearer ${p.apiKey}`) => httpsRequest(`${p.origin}${path}`, { ca: pki.ca, headers: auth ? { Authorization: auth } : {} });
  before(async () => { p = await startProxy({ pkiDir: pki.dir }); });
  after(() => p.stop());

  test('checks the bearer key', async () => {
    assert.equal((await get('/v1/find/Blue%20Fox/EUW', null)).status, 401);
    assert.equal((await get('/v1/find/Blue%20Fox/EUW', `Bearer ${'0'.repeat(64)}`)).status, 401);
  });

  test('finds players, their summoner, ranked entries and matches; 404 for strangers', async () => {
    const acct = (await get('/v1/account/by-riot-id/blue%20fox/euw')).json;
    assert.deepEqual([acct.gameName, acct.tagLine, acct.puuid.length], ['Blue Fox', 'EUW', 78]);
    assert.equal((await get('/v1/account/by-riot-id/Nobody/EUW')).status, 404);
    const puuid = encodeURIComponent(acct.puuid);
    assert.equal((await get(`/v1/summoner/by-puuid/EUW1/${puuid}`)).json.summonerLevel, 187);
    assert.equal((await get(`/v1/summoner/by-puuid/NA1/${puuid}`)).status, 404);
    assert.equal((await get('/v1/find/Blue%20Fox/EUW')).json.region, 'EUW1');
    assert.deepEqual((await get(`/v1/league/entries/by-puuid/EUW1/${puuid}`)).json.map((e) => e.queueType), ['RANKED_SOLO_5x5', 'RANKED_FLEX_SR']);
    const ids = (await get(`/v1/matches/ids/by-puuid/EUW1/${puuid}?start=0&count=10`)).json;
    assert.equal(ids.length, 10);
    const page2 = (await get(`/v1/matches/by-puuid/EUW1/${puuid}?start=10&count=10`)).json;
    assert.equal(page2.length, 10);
    assert.ok(!ids.includes(page2[0].metadata.matchId));
    const solo = (await get(`/v1/matches/by-puuid/EUW1/${puuid}?start=0&count=100&queue=420`)).json;
    assert.ok(solo.length > 0 && solo.every((m) => m.info.queueId === 420));
    const one = (await get(`/v1/matches/EUW1/${ids[0]}`)).json;
    assert.equal(one.metadata.matchId, ids[0]);
    assert.equal(one.info.participants.length, 10);
  });
});

describe('fake analytics host', () => {
  let a;
  const post = (path, body, headers = {}) => httpsRequest(`${a.origin}${path}`, { ca: pki.ca, method: 'POST', body, headers });
  before(async () => { a = await startAnalytics({ pkiDir: pki.dir, projectKey: 'phc_test' }); });
  after(() => a.stop());

  test('records single events, batches and gzip-compressed page posts; refuses a wrong key', async () => {
    const ev = { event: '$exception', distinct_id: 'install-1', properties: { source: 'desktop.native', $exception_list: [{ type: 'lcu', value: 'x', mechanism: { handled: true, synthetic: false } }] } };
    assert.equal((await post('/capture/', { api_key: 'phc_test', ...ev })).status, 200);
    assert.equal((await post('/batch/', { api_key: 'phc_test', batch: [{ event: 'app.launched', distinct_id: 'install-1', properties: {} }] })).status, 200);
    const gz = zlib.gzipSync(JSON.stringify([{ event: '$pageview', properties: { token: 'phc_test', distinct_id: 'install-1', page: 'home' } }]));
    assert.equal((await post('/e/?compression=gzip-js', gz, { 'content-type': 'text/plain' })).status, 200);
    assert.equal((await post('/capture/', { api_key: 'phc_other', ...ev })).status, 401);
    const events = await a.control.events();
    assert.deepEqual(events.map((e) => [e.event, e.distinct_id]), [['$exception', 'install-1'], ['app.launched', 'install-1'], ['$pageview', 'install-1']]);
    assert.equal(events[0].properties.$exception_list[0].mechanism.handled, true);
    assert.equal((await a.control.events('$pageview')).length, 1);
    const log = await a.control.log();
    assert.deepEqual(log.map((e) => e.status), [200, 200, 200, 401]);
  });
});
