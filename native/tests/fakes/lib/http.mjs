// Shared pieces of every loopback HTTPS fake: the request log, scripted answers ("overrides") and a
// small request/response helper. Each fake adds only its own routes.
import https from 'node:https';

export class RequestLog {
  constructor() {
    this.entries = [];
    this.seq = 0;
    this.start = Date.now();
  }

  add(entry) {
    const full = { seq: ++this.seq, t: Date.now() - this.start, ...entry };
    this.entries.push(full);
    return full;
  }

  // Filters: kind, service, since (entries with a larger seq), path (prefix of the path).
  query({ kind, service, since, path } = {}) {
    return this.entries.filter((e) =>
      (!kind || e.kind === kind) && (!service || e.service === service) &&
      (!since || e.seq > Number(since)) && (!path || (e.path ?? '').startsWith(path)));
  }

  clear() {
    this.entries = [];
  }
}

// Scripted answers: a test names a path (and optionally a method and a service) and what to do
// instead of the normal answer: a status and body, a delay before the normal or scripted answer,
// closing the connection without an answer, never answering, sending the status, the headers
// and the first half of the body and then nothing more ("stall-body") or closing ("cut-body"),
// or sending the whole body one byte at a time, one every `intervalMs` (default 1000: "trickle").
// "hold" keeps the request waiting until the test releases it, then answers as "answer" does, so
// that a test can act while a request is known to be under way.
export class Overrides {
  constructor() {
    this.list = [];
    this.held = [];
  }

  hold() {
    return new Promise((resolve) => this.held.push(resolve));
  }

  // Lets every held request go on; how many there were.
  release() {
    const waiting = this.held.splice(0);
    for (const go of waiting) go();
    return waiting.length;
  }

  add(spec) {
    if (typeof spec.path !== 'string' || !spec.path.startsWith('/')) {
      throw new HttpError(400, 'override needs a "path" beginning with "/"');
    }
    const action = spec.action ?? 'answer';
    if (!['answer', 'close', 'hang', 'hold', 'stall-body', 'cut-body', 'trickle'].includes(action)) {
      throw new HttpError(400, `unknown action ${action}`);
    }
    this.list.push({ ...spec, action, times: spec.times ?? null });
    return this.list.length;
  }

  clear() {
    this.list = [];
    this.release();
  }

  // The first override that matches; a counted one is used up.
  take(service, method, fullPath) {
    const bare = fullPath.split('?')[0];
    const i = this.list.findIndex((o) =>
      (!o.service || o.service === service) &&
      (!o.method || o.method.toUpperCase() === method) &&
      (o.prefix ? (o.path.includes('?') ? fullPath : bare).startsWith(o.path)
                : (o.path.includes('?') ? fullPath === o.path : bare === o.path)));
    if (i < 0) return null;
    const o = this.list[i];
    if (o.times !== null && --o.times <= 0) this.list.splice(i, 1);
    return o;
  }
}

export class HttpError extends Error {
  constructor(status, message, body) {
    super(message);
    this.status = status;
    this.body = body;
  }
}

export function readBody(req, limit = 16 * 1024 * 1024) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > limit) {
        reject(new HttpError(413, 'body too large'));
        req.destroy();
      } else {
        chunks.push(c);
      }
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

export function parseMaybeJson(buf) {
  if (!buf.length) return null;
  const text = buf.toString('utf8');
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export function send(res, status, body, headers = {}) {
  if (res.headersSent || res.destroyed) return;
  let payload = body;
  const h = { ...headers };
  if (body === undefined || body === null) {
    payload = '';
  } else if (Buffer.isBuffer(body) || typeof body === 'string') {
    payload = body;
  } else {
    payload = JSON.stringify(body);
    h['content-type'] ??= 'application/json; charset=utf-8';
  }
  if (typeof payload === 'string' && !h['content-type']) h['content-type'] = 'text/plain; charset=utf-8';
  res.writeHead(status, h);
  res.end(payload);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The body an override answers with: JSON `body`, raw `bodyText`, or bytes in `bodyBase64`.
function overrideBody(o) {
  if (o.bodyBase64 !== undefined) return Buffer.from(o.bodyBase64, 'base64');
  if (o.bodyText !== undefined) return String(o.bodyText);
  return o.body;
}

// The head of an answer whose Content-Length announces the whole body, and only its first half.
function sendHalf(req, res, o) {
  const body = Buffer.from(overrideBody(o) ?? 'a body that never arrives whole');
  res.writeHead(o.status ?? 200, { 'content-length': String(body.length), ...(o.headers ?? {}) });
  res.write(body.subarray(0, Math.floor(body.length / 2)), () => {
    if (o.action === 'cut-body') req.socket.destroy();
  });
}

// The head of an answer whose Content-Length announces the whole body, then the body a byte at a
// time, until it is all out or the client has gone.
function sendTrickle(res, o) {
  const body = Buffer.from(overrideBody(o) ?? 'a body that arrives a byte at a time');
  res.writeHead(o.status ?? 200, { 'content-length': String(body.length), ...(o.headers ?? {}) });
  res.flushHeaders();
  const interval = o.intervalMs ?? 1000;
  let sent = 0;
  const timer = setInterval(() => {
    if (res.destroyed) return clearInterval(timer);
    res.write(body.subarray(sent, sent + 1));
    sent += 1;
    if (sent >= body.length) {
      clearInterval(timer);
      res.end();
    }
  }, interval);
  res.on('close', () => clearInterval(timer));
}

// Starts one HTTPS server on 127.0.0.1. `handler(ctx)` answers a request; ctx carries the parsed URL,
// the body (bytes and parsed), the log entry (which the handler may annotate) and `send`.
// `authorize(req)` may return a value that ends the request (for a 401) before overrides apply.
export function startHttpsService({ service, tls, log, overrides, handler, authorize, cors = false, port = 0 }) {
  const sockets = new Set();
  const server = https.createServer({ ...tls }, async (req, res) => {
    const bodyBuf = await readBody(req).catch(() => Buffer.alloc(0));
    const url = new URL(req.url, 'https://127.0.0.1');
    const entry = log.add({
      kind: 'http', service, method: req.method, path: req.url, headers: { ...req.headers },
      body: parseMaybeJson(bodyBuf), status: null, remotePort: req.socket.remotePort,
    });
    res.on('finish', () => { entry.status = res.statusCode; });
    const reply = (status, body, headers = {}) => send(res, status, body, { ...corsHeaders(req, cors), ...headers });
    const ctx = { req, res, url, bodyBuf, body: entry.body, entry, send: reply };
    try {
      if (cors && req.method === 'OPTIONS') return reply(204, null);
      const denied = authorize ? authorize(req, ctx) : null;
      if (denied) return reply(denied.status, denied.body, denied.headers);
      const o = overrides.take(service, req.method, req.url);
      if (o) {
        entry.override = true;
        if (o.delayMs) await sleep(o.delayMs);
        if (o.action === 'hold') {
          entry.held = true;
          await overrides.hold();
        }
        if (o.action === 'hang') return; // left open until the client gives up or the fake stops
        if (o.action === 'close') return req.socket.destroy();
        if (o.action === 'stall-body' || o.action === 'cut-body') return sendHalf(req, res, o);
        if (o.action === 'trickle') return sendTrickle(res, o);
        if (o.status !== undefined) return reply(o.status, overrideBody(o), o.headers ?? {});
      }
      await handler(ctx);
      if (!res.headersSent) reply(404, { error: 'no route', path: url.pathname });
    } catch (err) {
      if (err instanceof HttpError) reply(err.status, err.body ?? { error: err.message });
      else reply(500, { error: String(err?.stack ?? err) });
    }
  });
  server.keepAliveTimeout = 5000;
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  server.on('tlsClientError', () => {}); // a client that refuses our certificate is a test outcome
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      const p = server.address().port;
      resolve({
        service, server, port: p, origin: `https://127.0.0.1:${p}`, sockets,
        close: () => {
          for (const s of sockets) s.destroy();
          server.close();
        },
      });
    });
  });
}

function corsHeaders(req, cors) {
  if (!cors) return {};
  return {
    'access-control-allow-origin': req.headers.origin ?? '*',
    'access-control-allow-methods': 'GET, POST, OPTIONS',
    'access-control-allow-headers': req.headers['access-control-request-headers'] ?? '*',
    'access-control-max-age': '600',
  };
}
