import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { httpsRequest, startStatic } from '../lib/index.mjs';
import { testPki } from './helpers.mjs';

const pki = testPki();

describe('fake static-data services', () => {
  let st;
  const get = (service, p) => httpsRequest(`${st.origins[service]}${p}`, { ca: pki.ca });
  before(async () => { st = await startStatic({ pkiDir: pki.dir }); });
  after(() => st.stop());

  test('the CDN serves the version list and the documents of listed versions only', async () => {
    const versions = (await get('ddragon', '/api/versions.json')).json;
    assert.equal(versions[0], '14.23.1');
    const items = await get('ddragon', '/cdn/14.23.1/data/en_US/item.json');
    assert.equal(items.status, 200);
    assert.deepEqual(Object.keys(items.json.data['1001'].gold).sort(), ['base', 'purchasable', 'sell', 'total']);
    const spells = (await get('ddragon', '/cdn/14.23.1/data/en_US/summoner.json')).json.data;
    assert.equal(spells.SummonerFlash.key, '4');
    const runes = (await get('ddragon', '/cdn/14.23.1/data/en_US/runesReforged.json')).json;
    assert.deepEqual(runes.map((t) => t.id), [8000, 8100, 8200, 8300, 8400]);
    assert.equal(runes[0].slots[0].runes[0].id, 8005);
    assert.equal((await get('ddragon', '/cdn/9.9.9/data/en_US/item.json')).status, 403);
  });

  test('a test can change the version list', async () => {
    await st.control.versions(['15.1.1', '14.23.1']);
    assert.deepEqual((await get('ddragon', '/api/versions.json')).json, ['15.1.1', '14.23.1']);
    assert.equal((await get('ddragon', '/cdn/15.1.1/data/en_US/item.json')).status, 200);
    await st.control.versions([]);
    assert.deepEqual((await get('ddragon', '/api/versions.json')).json, []);
  });

  test('images are real PNG bytes; the mirror is lower case only', async () => {
    await st.control.versions(['14.23.1']);
    const icon = await get('ddragon', '/cdn/14.23.1/img/profileicon/29.png');
    assert.equal(icon.status, 200);
    assert.equal(icon.buf.subarray(1, 4).toString(), 'PNG');
    assert.equal((await get('ddragon', '/cdn/img/champion/splash/Ahri_0.jpg')).status, 200);
    assert.equal((await get('cdragon', '/latest/plugins/rcp-be-lol-game-data/global/default/assets/characters/ahri/hud/icons2d/ahri_q.png')).status, 200);
    assert.equal((await get('cdragon', '/latest/plugins/rcp-be-lol-game-data/global/default/ASSETS/x.png')).status, 404);
    const crest = await get('cdragon', '/latest/plugins/rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/gold.svg');
    assert.match(crest.text, /^<svg/);
  });

  test('the mirror serves champion documents, the docs host the queue list', async () => {
    const ahri = (await get('cdragon', '/latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/103.json')).json;
    assert.equal(ahri.alias, 'Ahri');
    assert.deepEqual(ahri.spells.map((s) => s.spellKey), ['q', 'w', 'e', 'r']);
    assert.match(ahri.passive.abilityIconPath, /^\/lol-game-data\/assets\/ASSETS\//);
    assert.equal((await get('cdragon', '/latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/999999.json')).status, 404);
    const queues = (await get('docs', '/docs/lol/queues.json')).json;
    assert.deepEqual(queues.find((q) => q.queueId === 420), { queueId: 420, map: "Summoner's Rift", description: '5v5 Ranked Solo games', notes: null });
    assert.equal(queues.find((q) => q.queueId === 0).description, null);
  });

  test('one log for the three origins; overrides per service', async () => {
    await st.control.clearLog();
    await st.control.override({ service: 'docs', path: '/docs/lol/queues.json', status: 500, bodyText: '<html>oops</html>', headers: { 'content-type': 'text/html' } });
    const r = await get('docs', '/docs/lol/queues.json');
    assert.deepEqual([r.status, r.text], [500, '<html>oops</html>']);
    await get('ddragon', '/api/versions.json');
    const log = await st.control.log();
    assert.deepEqual(log.map((e) => [e.service, e.path, e.status]), [['docs', '/docs/lol/queues.json', 500], ['ddragon', '/api/versions.json', 200]]);
    assert.deepEqual((await st.control.log({ service: 'ddragon' })).length, 1);
  });

  test('a held request waits for its release, then gets its answer', async () => {
    await st.control.clearLog();
    await st.control.override({ service: 'cdragon', path: '/latest/plugins/x.png', action: 'hold', status: 404, bodyText: 'gone' });
    const pending = get('cdragon', '/latest/plugins/x.png');
    let entry;
    while (!(entry = (await st.control.log({ path: '/latest/plugins/x.png' }))[0])?.held) await new Promise((r) => setTimeout(r, 20));
    assert.equal(entry.status, null);
    assert.deepEqual(await st.control.releaseHeld(), { ok: true, released: 1 });
    const r = await pending;
    assert.deepEqual([r.status, r.text], [404, 'gone']);
    await st.control.override({ path: '/api/versions.json', action: 'hold' });
    const held = get('ddragon', '/api/versions.json');
    while (!(await st.control.log({ path: '/api/versions.json' })).some((e) => e.held)) await new Promise((r) => setTimeout(r, 20));
    await st.control.clearOverrides();
    assert.equal((await held).status, 200);
  });
});

test('with --cert other the server presents a certificate that no client trusts', async () => {
  const st = await startStatic({ pkiDir: pki.dir, cert: 'other' });
  try {
    await assert.rejects(httpsRequest(`${st.origins.ddragon}/api/versions.json`, { ca: pki.ca }), /certificate/);
    assert.equal((await httpsRequest(`${st.origins.ddragon}/api/versions.json`, { ca: pki.otherCa })).status, 200);
  } finally {
    await st.stop();
  }
});
