// The fakes for tests written in JavaScript: each start* function runs one fake as its own process
// (as C++ tests do through bin/fake.mjs) and returns its ready info plus a control client.
import { spawn } from 'node:child_process';
import https from 'node:https';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { ensurePki, tempPkiDir } from './pki.mjs';

const FAKE = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'bin', 'fake.mjs');

export { ensurePki, tempPkiDir };
export { freePort } from './league-launch.mjs';

export class Control {
  constructor(url) {
    this.url = url;
  }

  async request(method, p, body) {
    const res = await fetch(new URL(p, this.url), {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const data = await res.json();
    if (!res.ok) throw new Error(`control ${method} ${p}: ${res.status} ${data.error ?? ''}`);
    return data;
  }

  log(filter = {}) { return this.request('GET', `/log?${new URLSearchParams(filter)}`); }
  clearLog() { return this.request('DELETE', '/log'); }
  override(spec) { return this.request('POST', '/override', spec); }
  clearOverrides() { return this.request('DELETE', '/override'); }
  releaseHeld() { return this.request('POST', '/override/release', {}); }
  shutdown() { return this.request('POST', '/shutdown', {}); }
  // League Client
  state() { return this.request('GET', '/state'); }
  setState(changes) { return this.request('POST', '/state', changes); }
  reset() { return this.request('POST', '/reset', {}); }
  event(uri, data, eventType) { return this.request('POST', '/event', { uri, data, eventType }); }
  eventStream(uri, datas, count, intervalMs) { return this.request('POST', '/event/stream', { uri, datas, count, intervalMs }); }
  ws() { return this.request('GET', '/ws'); }
  wsAccept(accept) { return this.request('POST', '/ws/accept', { accept }); }
  wsSend(frame) { return this.request('POST', '/ws/send', frame); }
  wsDrop(mode = 'close', code) { return this.request('POST', '/ws/drop', { mode, code }); }
  scenario(spec) { return this.request('POST', '/scenario', spec); }
  exit() { return this.request('POST', '/exit', {}); }
  // static data, analytics, update host
  versions(list) { return list ? this.request('POST', '/versions', { versions: list }) : this.request('GET', '/versions'); }
  events(event) { return this.request('GET', `/events${event ? `?event=${encodeURIComponent(event)}` : ''}`); }
  release(spec) { return spec ? this.request('POST', '/release', spec) : this.request('GET', '/release'); }
}

const kebab = (k) => k.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);

export function optionsToArgs(options) {
  const args = [];
  for (const [k, v] of Object.entries(options)) {
    if (v === undefined || v === null || v === false) continue;
    if (v === true) args.push(`--${kebab(k)}`);
    else if (Array.isArray(v)) for (const x of v) args.push(`--${kebab(k)}`, String(x));
    else args.push(`--${kebab(k)}`, String(v));
  }
  return args;
}

// kind: league, static, stats, proxy, analytics, update. Options are the command-line options of
// bin/fake.mjs in camelCase (pkiDir, maxSeconds, wsDelayMs, ...).
export function startFake(kind, options = {}) {
  const args = [FAKE, kind, '--watch-stdin', ...optionsToArgs({ maxSeconds: 120, quiet: true, ...options })];
  const proc = spawn(process.execPath, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`fake ${kind} not ready within 20 s`));
    }, 20000);
    const lines = readline.createInterface({ input: proc.stdout });
    lines.once('line', (line) => {
      clearTimeout(timer);
      const info = JSON.parse(line);
      const exited = new Promise((r) => (proc.exitCode !== null ? r(proc.exitCode) : proc.once('exit', r)));
      resolve({
        ...info,
        info,
        process: proc,
        exited,
        control: new Control(info.control),
        async stop() {
          if (proc.exitCode === null) proc.kill('SIGTERM');
          await exited;
        },
      });
    });
    proc.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`fake ${kind} exited with ${code} before it was ready`));
    });
  });
}

export const startLeagueClient = (o) => startFake('league', o);
export const startStatic = (o) => startFake('static', o);
export const startStats = (o) => startFake('stats', o);
export const startProxy = (o) => startFake('proxy', o);
export const startAnalytics = (o) => startFake('analytics', o);
export const startUpdateHost = (o) => startFake('update', o);

// A plain HTTPS request that trusts only the given root; answers { status, headers, text, json }.
export function httpsRequest(url, { ca, method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : Buffer.isBuffer(body) || typeof body === 'string' ? body : JSON.stringify(body);
    const req = https.request(url, { method, ca, headers: payload && typeof body === 'object' && !Buffer.isBuffer(body) ? { 'content-type': 'application/json', ...headers } : headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const buf = Buffer.concat(chunks);
        const text = buf.toString('utf8');
        let json;
        try { json = JSON.parse(text); } catch { json = undefined; }
        resolve({ status: res.statusCode, headers: res.headers, buf, text, json });
      });
    });
    req.on('error', reject);
    req.end(payload);
  });
}

export const basic = (token) => `Basic ${Buffer.from(`riot:${token}`).toString('base64')}`;
