// The League Client's local interface: HTTPS REST and the event WebSocket on one port, with Basic
// authentication (user "riot", the auth token), in-memory documents changed by the calls the client
// accepts, and events pushed to subscribers. Runs inside the process named LeagueClientUx.
import { WebSocketServer } from 'ws';
import { RUNE_TREES, STAT_SHARDS } from '../data/runes.mjs';
import { defaultState, gameflowSession } from '../data/league.mjs';
import { HttpError, sleep, startHttpsService } from './http.mjs';
import { Scenario } from './scenario.mjs';

const rpcError = (status, message) => ({ errorCode: 'RPC_ERROR', httpStatus: status, implementationDetails: {}, message });
export const eventName = (uri) => `OnJsonApiEvent${uri.replace(/\//g, '_')}`;
const clone = (v) => (v === undefined ? v : structuredClone(v));

const ALL_SHARDS = new Set(Object.values(STAT_SHARDS).flat());
function perksValid(body) {
  const prim = RUNE_TREES.find((t) => t.id === body.primaryStyleId);
  const sub = RUNE_TREES.find((t) => t.id === body.subStyleId);
  if (!prim || !sub || prim === sub || !Array.isArray(body.selectedPerkIds)) return false;
  const known = new Set([prim, sub].flatMap((t) => t.slots.flatMap((s) => s.runes.map((r) => r.id))));
  return body.selectedPerkIds.every((id) => Number.isInteger(id) && (known.has(id) || ALL_SHARDS.has(id)));
}

export class LeagueState {
  constructor(emit) {
    this.doc = defaultState();
    this.emit = emit; // (uri, data, eventType)
    this.nextPageId = 1300;
  }

  // Every document back to its value at start, without events.
  reset() {
    this.doc = defaultState();
    this.nextPageId = 1300;
  }

  gameflowSession() {
    return this.doc.gameflowSession ?? gameflowSession(this.doc.phase, this.doc.queueId);
  }

  pages() {
    return this.doc.pages.map((p) => ({ ...p, current: p.id === this.doc.currentPageId }));
  }

  inventory() {
    if (this.doc.inventory) return this.doc.inventory;
    const custom = this.doc.pages.filter((p) => p.isEditable).length;
    return {
      canAddCustomPage: custom < this.doc.maxCustomPages,
      customPageCount: custom,
      isCustomPageCreationUnlocked: true,
      ownedPageCount: this.doc.maxCustomPages,
    };
  }

  localMember() {
    const s = this.doc.session;
    return s?.myTeam?.find((m) => m.cellId === s.localPlayerCellId);
  }

  // Applies a set of documents; with emit, pushes the events the client itself would send.
  set(changes, emit = true) {
    const before = { phase: this.doc.phase, session: this.doc.session };
    for (const [k, v] of Object.entries(changes)) {
      if (k === 'emit') continue;
      if (!(k in this.doc)) throw new HttpError(400, `unknown state document ${k}`);
      this.doc[k] = clone(v);
    }
    if (!emit) return;
    if ('phase' in changes || 'queueId' in changes || 'gameflowSession' in changes) {
      if (changes.phase !== undefined) this.emit('/lol-gameflow/v1/gameflow-phase', this.doc.phase);
      this.emit('/lol-gameflow/v1/session', this.gameflowSession());
    }
    if ('session' in changes) {
      const type = this.doc.session === null ? 'Delete' : before.session === null ? 'Create' : 'Update';
      this.emit('/lol-champ-select/v1/session', this.doc.session, type);
    }
    if ('pickable' in changes) this.emit('/lol-champ-select/v1/pickable-champion-ids', this.doc.pickable);
    if ('pages' in changes || 'maxCustomPages' in changes || 'inventory' in changes) {
      this.emit('/lol-perks/v1/pages', this.pages());
      this.emit('/lol-perks/v1/inventory', this.inventory());
    }
    if ('currentPageId' in changes) this.emit('/lol-perks/v1/currentpage', this.pages().find((p) => p.current) ?? null);
    if ('currentSummoner' in changes) this.emit('/lol-summoner/v1/current-summoner', this.doc.currentSummoner);
  }

  sessionChanged() {
    this.doc.session.counter = (this.doc.session.counter ?? 0) + 1;
    this.emit('/lol-champ-select/v1/session', this.doc.session);
  }
}

// The REST routes. Returns [status, body] or throws HttpError.
function rest(state, method, path, query, body) {
  const d = state.doc;
  const route = `${method} ${path}`;
  const needSession = () => {
    if (!d.session) throw new HttpError(404, 'no session', rpcError(404, 'No active delegate'));
    return d.session;
  };
  switch (route) {
    case 'GET /lol-gameflow/v1/gameflow-phase': return [200, d.phase];
    case 'GET /lol-gameflow/v1/session': return [200, state.gameflowSession()];
    case 'GET /lol-champ-select/v1/session': return [200, needSession()];
    case 'GET /lol-champ-select/v1/pickable-champion-ids': needSession(); return [200, d.pickable];
    case 'PATCH /lol-champ-select/v1/session/my-selection': {
      needSession();
      const m = state.localMember();
      if (!m) throw new HttpError(404, 'no member', rpcError(404, 'Unable to find the local player'));
      for (const k of ['spell1Id', 'spell2Id', 'selectedSkinId', 'wardSkinId']) {
        if (body && body[k] !== undefined) m[k] = body[k];
      }
      state.sessionChanged();
      return [204, null];
    }
    case 'GET /riotclient/region-locale': return [200, d.regionLocale];
    case 'GET /lol-platform-config/v1/namespaces/LoginDataPacket/platformId': return [200, d.platformId];
    case 'GET /lol-perks/v1/pages': return [200, state.pages()];
    case 'GET /lol-perks/v1/inventory': return [200, state.inventory()];
    case 'GET /lol-perks/v1/currentpage': {
      const p = state.pages().find((x) => x.current);
      if (!p) throw new HttpError(404, 'no page', rpcError(404, 'No current page'));
      return [200, p];
    }
    case 'PUT /lol-perks/v1/currentpage': {
      if (!Number.isInteger(body) || !d.pages.some((p) => p.id === body)) {
        throw new HttpError(404, 'no page', rpcError(404, `Page not found: ${JSON.stringify(body)}`));
      }
      state.set({ currentPageId: body });
      return [204, null];
    }
    case 'POST /lol-perks/v1/pages': {
      if (!state.inventory().canAddCustomPage) throw new HttpError(400, 'full', rpcError(400, 'Max pages reached'));
      if (!body || typeof body.name !== 'string' || !perksValid(body)) throw new HttpError(400, 'invalid', rpcError(400, 'Invalid page'));
      const created = {
        ...state.doc.pages.find((p) => p.isEditable) ?? state.doc.pages[0],
        id: state.nextPageId++, name: body.name, primaryStyleId: body.primaryStyleId, subStyleId: body.subStyleId,
        selectedPerkIds: body.selectedPerkIds, isEditable: true, isDeletable: true, isActive: true,
        lastModified: Date.now(), order: 0,
      };
      state.set({ pages: [created, ...d.pages] });
      return [200, { ...created, current: created.id === d.currentPageId }];
    }
    case 'GET /lol-summoner/v1/current-summoner': return [200, d.currentSummoner];
    case 'GET /lol-summoner/v1/alias/lookup': {
      const s = d.summoners.find((x) => x.gameName === query.gameName && x.tagLine === query.tagLine);
      if (!s) throw new HttpError(404, 'no alias', rpcError(404, 'Alias not found'));
      return [200, { alias: { gameName: s.gameName, tagLine: s.tagLine }, puuid: s.puuid }];
    }
    default: break;
  }
  let m = path.match(/^\/lol-perks\/v1\/pages\/(\d+)$/);
  if (m && (method === 'PUT' || method === 'DELETE' || method === 'GET')) {
    const id = Number(m[1]);
    const i = d.pages.findIndex((p) => p.id === id);
    if (i < 0) throw new HttpError(404, 'no page', rpcError(404, `Page not found: ${id}`));
    if (method === 'GET') return [200, state.pages()[i]];
    const pages = [...d.pages];
    if (method === 'DELETE') {
      if (!pages[i].isDeletable) throw new HttpError(400, 'fixed', rpcError(400, 'Page is not deletable'));
      pages.splice(i, 1);
      state.set({ pages });
      return [204, null];
    }
    if (!pages[i].isEditable) throw new HttpError(400, 'fixed', rpcError(400, 'Page is not editable'));
    if (!body || typeof body.name !== 'string' || !perksValid(body)) throw new HttpError(400, 'invalid', rpcError(400, 'Invalid page'));
    pages[i] = { ...pages[i], name: body.name, primaryStyleId: body.primaryStyleId, subStyleId: body.subStyleId, selectedPerkIds: body.selectedPerkIds, lastModified: Date.now() };
    state.set({ pages });
    return [201, { ...pages[i], current: pages[i].id === d.currentPageId }];
  }
  m = path.match(/^\/lol-champ-select\/v1\/session\/actions\/(\d+)$/);
  if (m && method === 'PATCH') {
    const s = needSession();
    const act = s.actions.flat().find((a) => a.id === Number(m[1]));
    if (!act) throw new HttpError(404, 'no action', rpcError(404, `Unable to find action ${m[1]}`));
    if (!body || typeof body !== 'object') throw new HttpError(400, 'bad body', rpcError(400, 'Invalid action'));
    const who = [...s.myTeam, ...s.theirTeam].find((x) => x.cellId === act.actorCellId);
    if (body.championId !== undefined) act.championId = body.championId;
    if (body.completed !== undefined) act.completed = Boolean(body.completed);
    if (act.type === 'pick' && who && body.championId !== undefined) {
      if (act.completed || act.isInProgress) {
        who.championId = act.championId;
        who.championPickIntent = 0;
      } else {
        who.championPickIntent = act.championId; // declared before the turn, as in the planning phase
      }
    }
    state.sessionChanged();
    return [204, null];
  }
  m = path.match(/^\/lol-summoner\/v2\/summoners\/puuid\/([^/]+)$/);
  if (m && method === 'GET') {
    const s = d.summoners.find((x) => x.puuid === decodeURIComponent(m[1]));
    if (!s) throw new HttpError(404, 'no summoner', rpcError(404, 'Summoner not found'));
    return [200, s];
  }
  throw new HttpError(404, 'no route', rpcError(404, `Invalid URI format`));
}

function basicOk(header, token) {
  return header === `Basic ${Buffer.from(`riot:${token}`).toString('base64')}`;
}

export const leagueKind = {
  name: 'league',
  certFor: (opts) => (opts.cert === 'other' ? 'other-server' : 'lcu-server'),
  options: {
    'app-port': { type: 'string' },
    token: { type: 'string' },
    'listen-delay-ms': { type: 'string', default: '0' },
    'ws-delay-ms': { type: 'string', default: '0' },
    scenario: { type: 'string' },
    'scenario-step-ms': { type: 'string', default: '2000' },
    'scenario-loop': { type: 'boolean', default: false },
  },
  async start(opts, { tls, log, overrides, say }) {
    const token = opts.token;
    const port = Number(opts['app-port']);
    const started = Date.now();
    const wsDelayMs = Number(opts['ws-delay-ms']);
    let wsAccept = true;
    const clients = new Set(); // { ws, subs: Set }

    const emit = (uri, data, eventType = 'Update') => {
      const name = eventName(uri);
      const frame = JSON.stringify([8, name, { data: data ?? null, eventType, uri }]);
      let n = 0;
      for (const c of clients) {
        if (c.subs.has(name) || c.subs.has('OnJsonApiEvent')) {
          c.ws.send(frame);
          n += 1;
        }
      }
      log.add({ kind: 'ws-event', uri, name, eventType, delivered: n });
      return n;
    };
    // Sends `count` events of one uri, cycling through `datas`, one every `intervalMs`, and
    // answers once all are out: a steady event rate for measuring clients. Each document is
    // serialised once, so the fake's own cost per event stays small and flat.
    const stream = async (body) => {
      const datas = body?.datas;
      if (!body?.uri || !Array.isArray(datas) || datas.length === 0) {
        throw new HttpError(400, 'stream needs "uri" and a non-empty "datas"');
      }
      const name = eventName(body.uri);
      const frames = datas.map((data) => JSON.stringify([8, name, { data, eventType: 'Update', uri: body.uri }]));
      const count = Number(body.count ?? frames.length);
      const intervalMs = Number(body.intervalMs ?? 1);
      let delivered = 0;
      for (let i = 0; i < count; i++) {
        for (const c of clients) {
          if (c.subs.has(name) || c.subs.has('OnJsonApiEvent')) {
            c.ws.send(frames[i % frames.length]);
            delivered += 1;
          }
        }
        if (intervalMs > 0) await sleep(intervalMs);
      }
      log.add({ kind: 'ws-stream', uri: body.uri, name, count, delivered });
      return { ok: true, sent: count, delivered };
    };
    const state = new LeagueState(emit);
    const scenario = new Scenario(state, say);

    const wss = new WebSocketServer({ noServer: true, handleProtocols: (protocols) => [...protocols][0] ?? false });
    let svc = null;
    const listen = async () => {
      svc = await startHttpsService({
        service: 'league', tls, log, overrides, port,
        authorize(req) {
          if (!basicOk(req.headers.authorization, token)) {
            return { status: 401, body: rpcError(401, 'Unauthorized'), headers: { 'www-authenticate': 'Basic realm="LCU"' } };
          }
          return null;
        },
        handler(ctx) {
          // The bytes as sent, for tests of a body's exact text (key order, escapes).
          if (ctx.bodyBuf.length) ctx.entry.rawBody = ctx.bodyBuf.toString('utf8');
          const query = Object.fromEntries(ctx.url.searchParams);
          const [status, body] = rest(state, ctx.req.method, ctx.url.pathname, query, ctx.body);
          // Every body is JSON, a bare string (the phase, the platform id) included.
          if (body === null) ctx.send(status, null);
          else ctx.send(status, JSON.stringify(body), { 'content-type': 'application/json' });
        },
      });
      svc.server.on('upgrade', (req, socket, head) => {
        const entry = log.add({ kind: 'ws-open', path: req.url, headers: { ...req.headers }, protocols: req.headers['sec-websocket-protocol'] ?? null, accepted: false });
        const refuse = (status, text) => {
          entry.status = status;
          socket.end(`HTTP/1.1 ${status} ${text}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`);
        };
        if (!basicOk(req.headers.authorization, token)) return refuse(401, 'Unauthorized');
        if (!wsAccept || Date.now() - started < wsDelayMs) return refuse(503, 'Service Unavailable');
        wss.handleUpgrade(req, socket, head, (ws) => {
          entry.accepted = true;
          entry.status = 101;
          const c = { ws, subs: new Set(), socket };
          clients.add(c);
          ws.on('message', (data, isBinary) => {
            const text = isBinary ? null : data.toString('utf8');
            let msg = null;
            try { msg = text === null ? null : JSON.parse(text); } catch { /* kept as text in the log */ }
            log.add({ kind: 'ws-recv', binary: isBinary, text, message: msg });
            if (Array.isArray(msg) && typeof msg[1] === 'string') {
              if (msg[0] === 5) c.subs.add(msg[1]);
              if (msg[0] === 6) c.subs.delete(msg[1]);
            }
          });
          ws.on('close', (code) => {
            clients.delete(c);
            log.add({ kind: 'ws-close', code });
          });
          ws.on('error', () => {});
        });
      });
      say(`listening on ${port}`);
    };

    const delay = Number(opts['listen-delay-ms']);
    if (delay > 0) {
      sleep(delay).then(listen).catch((e) => { say(`listen failed: ${e.message}`); process.exit(3); });
    } else {
      await listen();
    }
    if (opts.scenario) scenario.start(opts.scenario, { stepMs: Number(opts['scenario-step-ms']), loop: opts['scenario-loop'] });

    const rawSend = (fn) => {
      let n = 0;
      for (const c of clients) { fn(c); n += 1; }
      return { ok: true, clients: n };
    };

    return {
      info: { port, token, listenDelayMs: delay, wsDelayMs },
      control({ method, path, body }) {
        const route = `${method} ${path}`;
        switch (route) {
          case 'GET /state': return { ...state.doc, inventoryNow: state.inventory(), gameflowSessionNow: state.gameflowSession() };
          case 'POST /state': state.set(body ?? {}, body?.emit !== false); return { ok: true };
          case 'POST /reset': state.reset(); return { ok: true };
          case 'POST /event': {
            if (!body?.uri && !body?.name) throw new HttpError(400, 'event needs "uri" (or "name")');
            if (body.name) {
              const frame = JSON.stringify([8, body.name, { data: body.data ?? null, eventType: body.eventType ?? 'Update', uri: body.uri ?? '' }]);
              return rawSend((c) => c.ws.send(frame));
            }
            return { ok: true, delivered: emit(body.uri, body.data, body.eventType ?? 'Update') };
          }
          case 'POST /event/stream': return stream(body);
          case 'GET /ws': return { accept: wsAccept, clients: [...clients].map((c) => ({ subscriptions: [...c.subs] })) };
          case 'POST /ws/accept': wsAccept = body?.accept !== false; return { ok: true, accept: wsAccept };
          case 'POST /ws/send':
            if (body?.binaryBase64 !== undefined) return rawSend((c) => c.ws.send(Buffer.from(body.binaryBase64, 'base64'), { binary: true }));
            if (body?.ping) return rawSend((c) => c.ws.ping());
            return rawSend((c) => c.ws.send(body?.text ?? JSON.stringify(body?.json)));
          case 'POST /ws/drop': {
            const mode = body?.mode ?? 'close';
            return rawSend((c) => {
              if (mode === 'close') c.ws.close(body?.code ?? 1000, body?.reason ?? '');
              else if (mode === 'end') c.socket.end(); // TLS close without a WebSocket close frame
              else c.socket.destroy();
            });
          }
          case 'POST /scenario': scenario.start(body?.name ?? 'draft', { stepMs: body?.stepMs ?? 2000, loop: Boolean(body?.loop) }); return { ok: true };
          case 'GET /scenario': return scenario.status();
          case 'DELETE /scenario': scenario.stop(); return { ok: true };
          case 'POST /exit':
            setTimeout(() => process.kill(process.pid, 'SIGTERM'), 20);
            return { ok: true };
          default: return undefined;
        }
      },
      close() {
        scenario.stop();
        for (const c of clients) c.socket.destroy();
        svc?.close();
      },
    };
  },
};
