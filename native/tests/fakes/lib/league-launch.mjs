// Launcher of the fake League Client. A real client's port is on its command line, so the port is
// chosen here, before the client process starts; the client then runs as a child whose executable
// name is LeagueClientUx (a link to node in a private folder). The launcher relays the child's ready
// line, ends the child when it is itself ended or orphaned, and ends when the child does.
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { COMMON_OPTIONS } from './host.mjs';
import { leagueKind } from './league.mjs';
import { ensurePki, tempPkiDir } from './pki.mjs';

const CHILD = path.join(path.dirname(fileURLToPath(import.meta.url)), 'league-process.mjs');

export const LAUNCH_OPTIONS = {
  port: { type: 'string' },
  name: { type: 'string', default: 'LeagueClientUx' },
  'extra-arg': { type: 'string', multiple: true, default: [] },
  'no-port-arg': { type: 'boolean', default: false },
  'no-token-arg': { type: 'boolean', default: false },
  'port-arg-value': { type: 'string' }, // the text after --app-port= when it must differ from the port
};

// A port free now: the one asked for, or any the kernel picks for port 0.
export function freePort(wanted = 0) {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(wanted, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// A free port below the range the kernel hands out by itself, for a client that listens only
// after a delay: a port from that range can be taken meanwhile by any socket bound to port 0 or
// any outgoing connection (many, with the tests running side by side).
async function portOutsideEphemeralRange() {
  let low = 32768;
  try {
    low = Number(fs.readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]) || low;
  } catch { /* the usual range */ }
  const from = Math.max(1024, low - 12000);
  for (let tries = 0; tries < 50; tries++) {
    const port = await freePort(from + crypto.randomInt(low - from)).catch(() => null);
    if (port !== null) return port;
  }
  return freePort();
}

function linkedNode(dir, name) {
  const exe = path.join(dir, name);
  try {
    fs.symlinkSync(process.execPath, exe);
  } catch {
    fs.copyFileSync(process.execPath, exe);
    fs.chmodSync(exe, 0o755);
  }
  return exe;
}

// Starts the child once; resolves with its ready info, or rejects with its exit code.
function startChild(exe, args, env) {
  const child = spawn(exe, args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.once('line', (line) => resolve({ child, info: JSON.parse(line) }));
    child.once('exit', (code) => reject(Object.assign(new Error(`client exited with ${code}`), { code })));
    child.once('error', reject);
  });
}

export async function launchLeague(argv) {
  // Read before the first wait: a parent that dies while the client starts must still be noticed
  // (read later, the new parent would be taken for the original one).
  const ppid = process.ppid;
  const { values: o } = parseArgs({
    args: argv, options: { ...COMMON_OPTIONS, ...leagueKind.options, ...LAUNCH_OPTIONS }, allowPositionals: false,
  });
  const own = [];
  const cleanup = () => { for (const d of own) fs.rmSync(d, { recursive: true, force: true }); };
  let pkiDir = o['pki-dir'];
  if (!pkiDir) {
    pkiDir = tempPkiDir();
    own.push(path.dirname(pkiDir));
  }
  ensurePki(pkiDir);
  const binDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pravik-lcu-'));
  own.push(binDir);
  const exe = linkedNode(binDir, o.name);
  const token = o.token ?? crypto.randomBytes(16).toString('base64url');

  const childArgv = ['--pki-dir', pkiDir, '--max-seconds', o['max-seconds'], `--token=${token}`,
    '--listen-delay-ms', o['listen-delay-ms'], '--ws-delay-ms', o['ws-delay-ms'], '--cert', o.cert,
    '--scenario-step-ms', o['scenario-step-ms']];
  if (o.scenario) childArgv.push('--scenario', o.scenario);
  if (o['scenario-loop']) childArgv.push('--scenario-loop');
  if (o.quiet) childArgv.push('--quiet');

  let started = null;
  const delayed = Number(o['listen-delay-ms']) > 0;
  for (let attempt = 0; attempt < 5 && !started; attempt++) {
    const port = o.port ? Number(o.port) : delayed ? await portOutsideEphemeralRange() : await freePort();
    // Arguments as a real client has them, our two among others of similar names.
    const args = [CHILD, '--riotclient-auth-token=' + crypto.randomBytes(8).toString('hex'),
      `--riotclient-app-port=${port === 65535 ? 1 : port + 1}`, '--no-rads', '--disable-self-update',
      '--region=EUW', '--locale=en_GB'];
    if (!o['no-token-arg']) args.push(`--remoting-auth-token=${token}`);
    args.push('--respawn-command=LeagueClient', '--respawn-display-name=League of Legends');
    if (!o['no-port-arg']) args.push(`--app-port=${o['port-arg-value'] ?? port}`);
    args.push('--app-name=LeagueClient', '--ux-name=LeagueClientUx', ...o['extra-arg']);
    const env = { ...process.env, PRAVIK_FAKE_LEAGUE_ARGV: JSON.stringify([...childArgv, '--app-port', String(port)]) };
    try {
      started = await startChild(exe, args, env);
    } catch (err) {
      if (err.code !== 3 || o.port) {
        cleanup();
        throw err;
      }
    }
  }
  if (!started) {
    cleanup();
    throw new Error('no free port for the client after 5 tries');
  }
  const { child, info } = started;
  const full = { ...info, launcherPid: process.pid, name: o.name, rootCertFile: info.lcuCaFile };
  const text = `${JSON.stringify(full)}\n`;
  if (o['ready-file']) {
    fs.writeFileSync(`${o['ready-file']}.tmp`, text);
    fs.renameSync(`${o['ready-file']}.tmp`, o['ready-file']);
  }
  process.stdout.write(text);

  let ending = false;
  const end = (why) => {
    if (ending) return;
    ending = true;
    if (!o.quiet) process.stderr.write(`[fake league launcher] stopping: ${why}\n`);
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 2000).unref();
  };
  child.on('exit', (code) => {
    cleanup();
    process.exit(code ?? 0);
  });
  process.on('SIGTERM', () => end('SIGTERM'));
  process.on('SIGINT', () => end('SIGINT'));
  const parent = Number(o['parent-pid'] ?? ppid);
  setInterval(() => {
    let alive = true;
    try { process.kill(parent, 0); } catch { alive = false; }
    if (!alive || process.ppid !== ppid) end('parent gone');
  }, 300);
  if (o['watch-stdin']) {
    process.stdin.on('end', () => end('stdin closed'));
    process.stdin.resume();
  }
}
