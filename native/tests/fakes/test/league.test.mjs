import assert from 'node:assert/strict';
import fs from 'node:fs';
import https from 'node:https';
import { after, before, describe, test } from 'node:test';
import WebSocket from 'ws';
import { basic, httpsRequest, startLeagueClient } from '../lib/index.mjs';
import { testPki, until } from './helpers.mjs';

const pki = testPki();

function openWs(lc, { auth = basic(lc.token), ca = pki.lcuCa } = {}) {
  const ws = new WebSocket(`wss://127.0.0.1:${lc.port}/`, { ca, headers: auth ? { Authorization: auth } : {} });
  const frames = [];
  ws.on('message', (d) => frames.push(JSON.parse(d.toString())));
  return new Promise((resolve, reject) => {
    ws.once('open', () => resolve({ ws, frames }));
    ws.once('error', reject);
    ws.once('unexpected-response', (_req, res) => reject(new Error(`status ${res.statusCode}`)));
  });
}

describe('fake League Client', () => {
  let lc;
  const get = (p, o = {}) => httpsRequest(`https://127.0.0.1:${lc.port}${p}`, { ca: pki.lcuCa, headers: { Authorization: basic(lc.token) }, ...o });
  before(async () => { lc = await startLeagueClient({ pkiDir: pki.dir }); });
  after(() => lc.stop());

  test('runs as a process named LeagueClientUx with port and token on its command line', () => {
    assert.equal(fs.readFileSync(`/proc/${lc.pid}/comm`, 'utf8').trim(), 'LeagueClientUx');
    const args = fs.readFileSync(`/proc/${lc.pid}/cmdline`, 'utf8').split('\0');
    assert.ok(args.includes(`--app-port=${lc.port}`));
    assert.ok(args.includes(`--remoting-auth-token=${lc.token}`));
  });

  test('answers 401 without or with wrong credentials and the document with them', async () => {
    const url = `https://127.0.0.1:${lc.port}/lol-gameflow/v1/gameflow-phase`;
    assert.equal((await httpsRequest(url, { ca: pki.lcuCa })).status, 401);
    assert.equal((await httpsRequest(url, { ca: pki.lcuCa, headers: { Authorization: basic('nope') } })).status, 401);
    const ok = await get('/lol-gameflow/v1/gameflow-phase');
    assert.equal(ok.status, 200);
    assert.equal(ok.json, 'None');
  });

  test('its certificate verifies only against the client root', async () => {
    await assert.rejects(httpsRequest(`https://127.0.0.1:${lc.port}/`, { ca: pki.ca }), /certificate/);
  });

  test('WebSocket: refuses without credentials, delivers events to subscribers, logs frames', async () => {
    await assert.rejects(openWs(lc, { auth: null }), /401/);
    const { ws, frames } = await openWs(lc);
    ws.send(JSON.stringify([5, 'OnJsonApiEvent_lol-gameflow_v1_gameflow-phase']));
    await until(async () => (await lc.control.ws()).clients.some((c) => c.subscriptions.length === 1));
    await lc.control.setState({ phase: 'ChampSelect' }); // emits the phase event (and others nobody asked for)
    await until(() => frames.length === 1);
    assert.deepEqual(frames[0], [8, 'OnJsonApiEvent_lol-gameflow_v1_gameflow-phase', { data: 'ChampSelect', eventType: 'Update', uri: '/lol-gameflow/v1/gameflow-phase' }]);
    const log = await lc.control.log();
    const recv = log.filter((e) => e.kind === 'ws-recv');
    assert.deepEqual(recv.at(-1).message, [5, 'OnJsonApiEvent_lol-gameflow_v1_gameflow-phase']);
    const open = log.filter((e) => e.kind === 'ws-open');
    assert.deepEqual(open.map((e) => e.status), [401, 101]);
    assert.ok(log.findIndex((e) => e.kind === 'ws-open' && e.accepted) < log.findIndex((e) => e.kind === 'ws-recv'));

    const closed = new Promise((r) => ws.once('close', (code) => r(code)));
    await lc.control.wsDrop('close', 4001);
    assert.equal(await closed, 4001);
    await lc.control.setState({ phase: 'None' });
  });

  test('an event stream cycles through its documents, to subscribers only, and answers when out', async () => {
    const a = await openWs(lc);
    const b = await openWs(lc);
    a.ws.send(JSON.stringify([5, 'OnJsonApiEvent_lol-champ-select_v1_session']));
    await until(async () => (await lc.control.ws()).clients.some((c) => c.subscriptions.length === 1));
    const done = await lc.control.eventStream('/lol-champ-select/v1/session', [{ n: 1 }, { n: 2 }], 5, 1);
    assert.deepEqual([done.sent, done.delivered], [5, 5]);
    await until(() => a.frames.length === 5);
    assert.deepEqual(a.frames.map((f) => f[2].data.n), [1, 2, 1, 2, 1]);
    assert.deepEqual(a.frames[0], [8, 'OnJsonApiEvent_lol-champ-select_v1_session', { data: { n: 1 }, eventType: 'Update', uri: '/lol-champ-select/v1/session' }]);
    assert.equal(b.frames.length, 0);
    const log = await lc.control.log({ kind: 'ws-stream' });
    assert.deepEqual(log.map((e) => [e.count, e.delivered]), [[5, 5]]);
    await assert.rejects(lc.control.eventStream('/lol-champ-select/v1/session', [], 1, 0), /400/);
    a.ws.close();
    b.ws.close();
  });

  test('a hover and the spells change the session and are pushed as session events', async () => {
    const { draftSession } = await import('../data/league.mjs');
    const session = draftSession();
    const pick = session.actions.flat().find((a) => a.type === 'pick' && a.actorCellId === 2);
    pick.isInProgress = true;
    await lc.control.setState({ phase: 'ChampSelect', session });
    const { ws, frames } = await openWs(lc);
    ws.send(JSON.stringify([5, 'OnJsonApiEvent_lol-champ-select_v1_session']));
    await until(async () => (await lc.control.ws()).clients.some((c) => c.subscriptions.length));

    const hover = await get(`/lol-champ-select/v1/session/actions/${pick.id}`, { method: 'PATCH', body: { championId: 103, completed: false } });
    assert.equal(hover.status, 204);
    const spells = await get('/lol-champ-select/v1/session/my-selection', { method: 'PATCH', body: { spell1Id: 14, spell2Id: 4 } });
    assert.equal(spells.status, 204);
    await until(() => frames.length === 2);
    const me = frames[1][2].data.myTeam.find((m) => m.cellId === 2);
    assert.deepEqual([me.championId, me.spell1Id, me.spell2Id], [103, 14, 4]);
    assert.equal((await get('/lol-champ-select/v1/session/actions/99999', { method: 'PATCH', body: {} })).status, 404);
    ws.close();

    const log = await lc.control.log({ kind: 'http', path: '/lol-champ-select/v1/session/' });
    assert.deepEqual(log.map((e) => [e.method, e.status]), [['PATCH', 204], ['PATCH', 204], ['PATCH', 404]]);
    assert.deepEqual(log[0].body, { championId: 103, completed: false });
    await lc.control.setState({ phase: 'None', session: null });
    assert.equal((await get('/lol-champ-select/v1/session')).status, 404);
  });

  test('rune pages: create while a slot is free, rewrite, select; full inventory refuses', async () => {
    const body = { name: 'PRAVIK — Ahri', primaryStyleId: 8100, subStyleId: 8200, selectedPerkIds: [8112, 8126, 8137, 8135, 8224, 8210, 5008, 5008, 5011] };
    assert.equal((await get('/lol-perks/v1/inventory')).json.canAddCustomPage, true);
    const created = await get('/lol-perks/v1/pages', { method: 'POST', body });
    assert.equal(created.status, 200);
    assert.equal(created.json.name, body.name);
    assert.equal(created.json.isEditable, true);
    const id = created.json.id;
    assert.equal((await get('/lol-perks/v1/inventory')).json.canAddCustomPage, false);
    assert.equal((await get('/lol-perks/v1/pages', { method: 'POST', body })).status, 400);
    assert.equal((await get(`/lol-perks/v1/pages/${id}`, { method: 'PUT', body: { ...body, subStyleId: 8000, selectedPerkIds: [8112, 8126, 8137, 8135, 9111, 9104, 5008, 5008, 5011] } })).status, 201);
    assert.equal((await get('/lol-perks/v1/pages/50', { method: 'PUT', body })).status, 400); // a preset is not editable
    assert.equal((await get('/lol-perks/v1/currentpage', { method: 'PUT', body: id })).status, 204);
    const pages = (await get('/lol-perks/v1/pages')).json;
    const mine = pages.find((p) => p.id === id);
    assert.equal(mine.current, true);
    assert.equal(mine.subStyleId, 8000);
    assert.equal(pages.filter((p) => p.current).length, 1);
    assert.equal((await get('/lol-perks/v1/currentpage', { method: 'PUT', body: 424242 })).status, 404);

    const logged = (await lc.control.log({ path: '/lol-perks/v1/pages' })).find((e) => e.method === 'POST');
    assert.equal(logged.rawBody, JSON.stringify(body)); // the em dash as sent, not escaped
    await lc.control.reset();
    const fresh = await lc.control.state();
    assert.deepEqual(fresh.pages.map((p) => p.id), [50, 51, 52, 53, 54, 1201]);
    assert.equal(fresh.currentPageId, 1201);
    assert.equal((await get('/lol-perks/v1/pages', { method: 'POST', body })).json.id, 1300);
    await lc.control.reset();
  });

  test('scripted answers: a chosen status, a delay, a closed connection', async () => {
    await lc.control.override({ path: '/lol-gameflow/v1/gameflow-phase', status: 503, body: { message: 'busy' }, times: 1 });
    assert.equal((await get('/lol-gameflow/v1/gameflow-phase')).status, 503);
    assert.equal((await get('/lol-gameflow/v1/gameflow-phase')).status, 200); // used up
    await lc.control.override({ path: '/riotclient/region-locale', delayMs: 300, times: 1 });
    const t0 = Date.now();
    assert.equal((await get('/riotclient/region-locale')).json.region, 'EUW');
    assert.ok(Date.now() - t0 >= 250);
    await lc.control.override({ path: '/lol-perks/v1/pages', method: 'GET', action: 'close', times: 1 });
    await assert.rejects(get('/lol-perks/v1/pages'), /socket hang up|ECONNRESET/);
    assert.equal((await get('/lol-summoner/v1/alias/lookup?gameName=Blue%20Fox&tagLine=EUW')).json.alias.gameName, 'Blue Fox');
  });

  test('scripted answers whose body stops halfway', async () => {
    // What arrives of an answer, and how it ends; a stalled one is taken as 'open' once the first
    // half is in and nothing more came for a while.
    const partial = ({ stalls }) => new Promise((resolve, reject) => {
      const req = https.request(`https://127.0.0.1:${lc.port}/lol-perks/v1/pages`, { ca: pki.lcuCa, headers: { Authorization: basic(lc.token) }, agent: false }, (res) => {
        let got = '';
        const done = (how) => { resolve({ status: res.statusCode, length: res.headers['content-length'], got, how }); req.destroy(); };
        res.on('data', (chunk) => {
          got += chunk;
          if (stalls && got.length === 4) setTimeout(() => done('open'), 300);
        });
        res.on('error', () => done('error'));
        res.on('aborted', () => done('error'));
        res.on('end', () => done('end'));
      });
      req.on('error', reject);
      req.end();
    });
    await lc.control.override({ path: '/lol-perks/v1/pages', action: 'cut-body', status: 404, bodyText: 'abcdefgh', times: 1 });
    assert.deepEqual(await partial({ stalls: false }), { status: 404, length: '8', got: 'abcd', how: 'error' });
    await lc.control.override({ path: '/lol-perks/v1/pages', action: 'stall-body', bodyText: 'abcdefgh', times: 1 });
    assert.deepEqual(await partial({ stalls: true }), { status: 200, length: '8', got: 'abcd', how: 'open' });
    const log = await lc.control.log({ path: '/lol-perks/v1/pages' });
    assert.ok(log.length >= 2 && log.every((e) => Number.isInteger(e.remotePort)));
  });
});

describe('fake League Client lifecycle', () => {
  test('the WebSocket opens only after the delay, the REST port at once', async () => {
    const lc = await startLeagueClient({ pkiDir: pki.dir, wsDelayMs: 800 });
    try {
      await assert.rejects(openWs(lc), /503/);
      assert.equal((await httpsRequest(`https://127.0.0.1:${lc.port}/lol-gameflow/v1/gameflow-phase`, { ca: pki.lcuCa, headers: { Authorization: basic(lc.token) } })).status, 200);
      const { ws } = await until(() => openWs(lc).catch(() => null), { timeoutMs: 4000, stepMs: 100 });
      ws.close();
    } finally {
      await lc.stop();
    }
  });

  test('a delayed listener: the process and its arguments exist before the port answers', async () => {
    const lc = await startLeagueClient({ pkiDir: pki.dir, listenDelayMs: 700, token: 'fixed-token' });
    try {
      assert.equal(lc.token, 'fixed-token');
      await assert.rejects(httpsRequest(`https://127.0.0.1:${lc.port}/`, { ca: pki.lcuCa }), /ECONNREFUSED/);
      await until(() => httpsRequest(`https://127.0.0.1:${lc.port}/lol-gameflow/v1/gameflow-phase`, { ca: pki.lcuCa, headers: { Authorization: basic('fixed-token') } }).catch(() => null), { stepMs: 100 });
    } finally {
      await lc.stop();
    }
  });

  test('exit on request ends the client process and its launcher', async () => {
    const lc = await startLeagueClient({ pkiDir: pki.dir });
    await lc.control.exit();
    await lc.exited;
    assert.equal(fs.existsSync(`/proc/${lc.pid}`), false);
  });

  test('the scripted draft walks from lobby through bans and picks to the game', async () => {
    // Started from the command line with a step too long to pass, then walked fast once the
    // socket listens, so that no event goes out before it.
    const lc = await startLeagueClient({ pkiDir: pki.dir, scenario: 'draft', scenarioStepMs: 600000 });
    try {
      const started = await lc.control.request('GET', '/scenario');
      assert.deepEqual([started.name, started.running, started.step], ['draft', true, 0]);
      const { ws, frames } = await openWs(lc);
      ws.send(JSON.stringify([5, 'OnJsonApiEvent']));
      await until(async () => (await lc.control.ws()).clients.some((c) => c.subscriptions.length));
      await lc.control.scenario({ name: 'draft', stepMs: 30 });
      await until(async () => (await lc.control.state()).phase === 'InProgress', { timeoutMs: 8000 });
      ws.close();
      const phases = frames.filter((f) => f[2].uri === '/lol-gameflow/v1/gameflow-phase').map((f) => f[2].data);
      const seen = phases.filter((p, i) => p !== phases[i - 1]);
      for (const p of ['ChampSelect', 'GameStart', 'InProgress']) assert.ok(seen.includes(p), `${p} in ${seen}`);
      const sessions = frames.filter((f) => f[2].uri === '/lol-champ-select/v1/session');
      const last = sessions.filter((f) => f[2].data).at(-1)[2].data;
      assert.equal(last.bans.myTeamBans.length + last.bans.theirTeamBans.length, 10);
      assert.ok(last.actions.flat().every((a) => a.completed));
      assert.equal(last.myTeam.find((m) => m.cellId === 2).championId, 103);
      assert.equal(sessions.at(-1)[2].eventType, 'Delete');
    } finally {
      await lc.stop();
    }
  });
});
