// Runs one fake as a process: options, the certificate folder, a loopback control channel (plain
// HTTP, JSON in and out), the ready line, and the lifetime rules that keep a crashed test from
// leaving the fake behind (a time limit, and exit when the parent goes away).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { ensurePki, tempPkiDir } from './pki.mjs';
import { HttpError, Overrides, RequestLog, parseMaybeJson, readBody, send } from './http.mjs';

export const COMMON_OPTIONS = {
  'pki-dir': { type: 'string' },
  'ready-file': { type: 'string' },
  'max-seconds': { type: 'string', default: '300' },
  'parent-pid': { type: 'string' },
  'watch-stdin': { type: 'boolean', default: false },
  cert: { type: 'string', default: 'default' }, // "other": a certificate from the unrelated root
  quiet: { type: 'boolean', default: false },
};

export function parseOptions(argv, own) {
  const { values } = parseArgs({ args: argv, options: { ...COMMON_OPTIONS, ...own }, allowPositionals: false });
  return values;
}

function writeReady(file, info) {
  const text = `${JSON.stringify(info)}\n`;
  if (file) {
    const tmp = `${file}.tmp-${process.pid}`;
    fs.writeFileSync(tmp, text);
    fs.renameSync(tmp, file);
  }
  process.stdout.write(text);
}

// Ends the process when the parent is gone: its pid no longer exists, or we were handed to another
// parent (the usual sign on Linux that the parent died).
function watchParent(parentPid, stop) {
  const original = process.ppid;
  const timer = setInterval(() => {
    let alive = true;
    try {
      process.kill(parentPid, 0);
    } catch {
      alive = false;
    }
    if (!alive || process.ppid !== original) stop('parent gone');
  }, 300);
  timer.unref();
}

// kind: { name, options, start(opts, ctx) -> { info, control?(req), close?() } }
export async function runHost(kind, argv) {
  const opts = parseOptions(argv, kind.options ?? {});
  const say = (msg) => { if (!opts.quiet) process.stderr.write(`[fake ${kind.name}] ${msg}\n`); };

  let ownPki = null;
  let pkiDir = opts['pki-dir'];
  if (!pkiDir) {
    pkiDir = tempPkiDir();
    ownPki = path.dirname(pkiDir);
  }
  const pki = ensurePki(pkiDir);
  const log = new RequestLog();
  const overrides = new Overrides();
  const certName = kind.certFor ? kind.certFor(opts) : (opts.cert === 'other' ? 'other-server' : 'server');
  const tls = pki.cert(certName);

  let running = null;
  let stopping = false;
  const controlSockets = new Set();
  let controlServer = null;
  const stop = (why) => {
    if (stopping) return;
    stopping = true;
    say(`stopping: ${why}`);
    try {
      running?.close?.();
    } catch { /* exiting anyway */ }
    for (const s of controlSockets) s.destroy();
    controlServer?.close();
    if (ownPki) fs.rmSync(ownPki, { recursive: true, force: true });
    setTimeout(() => process.exit(0), 50).unref();
  };

  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
  const maxSeconds = Number(opts['max-seconds']);
  if (maxSeconds > 0) setTimeout(() => stop(`time limit of ${maxSeconds}s`), maxSeconds * 1000).unref();
  watchParent(Number(opts['parent-pid'] ?? process.ppid), stop);
  if (opts['watch-stdin']) {
    process.stdin.on('end', () => stop('stdin closed'));
    process.stdin.on('error', () => stop('stdin closed'));
    process.stdin.resume();
  }

  const ctx = { opts, pki, tls, log, overrides, say, stop };
  running = await kind.start(opts, ctx);

  controlServer = http.createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      const body = parseMaybeJson(await readBody(req));
      const query = Object.fromEntries(url.searchParams);
      const route = `${req.method} ${url.pathname}`;
      let result;
      if (route === 'GET /info') result = info;
      else if (route === 'GET /log') result = log.query(query);
      else if (route === 'DELETE /log') { log.clear(); result = { ok: true }; }
      else if (route === 'POST /override') result = { ok: true, count: overrides.add(body ?? {}) };
      else if (route === 'DELETE /override') { overrides.clear(); result = { ok: true }; }
      else if (route === 'POST /override/release') result = { ok: true, released: overrides.release() };
      else if (route === 'POST /shutdown') {
        send(res, 200, { ok: true });
        return stop('shutdown requested');
      } else if (running.control) {
        result = await running.control({ method: req.method, path: url.pathname, query, body });
      }
      if (result === undefined) throw new HttpError(404, `unknown control request ${route}`);
      send(res, 200, result);
    } catch (err) {
      send(res, err instanceof HttpError ? err.status : 500, { error: err.message ?? String(err) });
    }
  });
  controlServer.on('connection', (s) => {
    controlSockets.add(s);
    s.on('close', () => controlSockets.delete(s));
  });
  await new Promise((r) => controlServer.listen(0, '127.0.0.1', r));

  const info = {
    kind: kind.name,
    pid: process.pid,
    control: `http://127.0.0.1:${controlServer.address().port}`,
    caFile: pki.caFile,
    lcuCaFile: pki.lcuCaFile,
    otherCaFile: pki.otherCaFile,
    ...running.info,
  };
  writeReady(opts['ready-file'], info);
  say(`ready: ${JSON.stringify(info)}`);
  return info;
}
