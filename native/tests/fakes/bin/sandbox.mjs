#!/usr/bin/env node
// make sandbox: starts every fake outside service and the real program pointed at them (settings in
// the environment, SSL_CERT_FILE, a temporary data directory), and walks a scripted champion select
// on the fake League Client so a person can watch every view. Ends when the program exits, on
// Ctrl-C, or after --seconds; everything it started is stopped and its temporary folder removed.
// The fake League Client may end on its own (POST /exit on its control, or a kill): the rest keeps
// running and Enter (or SIGUSR1) starts a new client, as a player restarts theirs.
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { PLAYERS } from '../data/players.mjs';
import { ensurePki, startFake } from '../lib/index.mjs';

const { values: o } = parseArgs({
  options: {
    program: { type: 'string' },
    'no-program': { type: 'boolean', default: false },
    seconds: { type: 'string', default: process.env.PRAVIK_SANDBOX_SECONDS ?? '0' },
    'step-ms': { type: 'string', default: '2500' },
    'draft-after': { type: 'string', default: '45' },
  },
});
if (!o.program && !o['no-program']) {
  process.stderr.write('usage: sandbox.mjs --program PATH | --no-program [--seconds N] [--step-ms MS] [--draft-after S]\n');
  process.exit(2);
}

const say = (msg) => process.stdout.write(`[sandbox] ${msg}\n`);
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'pravik-sandbox-'));
const seconds = Number(o.seconds);
const fakes = [];
let program = null;
let stopping = false;
let league = null;
let restartLeague = null;

// A POSIX shell word: env.sh is sourced, and a PEM text keeps its real line breaks.
const shellQuote = (text) => `'${String(text).replaceAll("'", "'\\''")}'`;

async function stopAll(why, code = 0) {
  if (stopping) return;
  stopping = true;
  say(`stopping (${why})`);
  if (program && program.exitCode === null && program.signalCode === null) {
    try { process.kill(-program.pid, 'SIGTERM'); } catch { /* already gone */ }
    const t = setTimeout(() => { try { process.kill(-program.pid, 'SIGKILL'); } catch { /* gone */ } }, 3000);
    await new Promise((r) => program.once('exit', r));
    clearTimeout(t);
  }
  await Promise.all([...fakes, league].filter(Boolean).map((f) => f.stop()));
  fs.rmSync(root, { recursive: true, force: true });
  say('all stopped');
  process.exit(code);
}
process.on('SIGINT', () => stopAll('Ctrl-C'));
process.on('SIGTERM', () => stopAll('SIGTERM'));

try {
  const pki = ensurePki(path.join(root, 'pki'));
  const maxSeconds = seconds > 0 ? seconds + 60 : 7 * 24 * 3600;
  const common = { pkiDir: pki.dir, maxSeconds };
  const apiKey = crypto.randomBytes(32).toString('hex');
  const alnum = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
  const projectKey = `phc_${Array.from(crypto.randomBytes(44), (b) => alnum[b % alnum.length]).join('')}`;

  // Like a real client, the WebSocket opens a few seconds after the process appears.
  const startLeague = () => startFake('league', { ...common, wsDelayMs: 3000 });
  const [st, stats, proxy, analytics, update, firstLeague] = await Promise.all([
    startFake('static', common),
    startFake('stats', { ...common, apiKey }),
    startFake('proxy', { ...common, apiKey }),
    startFake('analytics', { ...common, projectKey }),
    startFake('update', common),
    startLeague(),
  ]);
  fakes.push(st, stats, proxy, analytics, update);
  // An install would replace the program the sandbox runs (the build's own): the feed offers none.
  await update.control.release({ noUpdate: true });
  // The scripted draft starts after a while, so that the other views can be tried first.
  const draftAfter = Math.max(0, Number(o['draft-after']));
  const scheduleDraft = async (client) => {
    const start = () => client.control.scenario({ name: 'draft', stepMs: Number(o['step-ms']), loop: true });
    if (draftAfter > 0) setTimeout(() => start().then(() => say('scripted draft started'), () => {}), draftAfter * 1000);
    else await start();
  };
  const sayLeague = (client) => say(`League Client  pid ${client.pid} (LeagueClientUx), port ${client.port}, control ${client.info.control}`);
  const adoptLeague = async (client) => {
    league = client;
    client.exited.then(() => {
      if (stopping || league !== client) return;
      league = null;
      say(`the League Client ended; everything else keeps running. ${process.stdin.isTTY ? 'Press Enter' : '`pkill -USR1 -f sandbox.mjs`'} to start it again`);
    });
    await scheduleDraft(client);
  };
  restartLeague = async () => {
    if (stopping || league) return;
    const client = await startLeague();
    sayLeague(client);
    await adoptLeague(client);
  };
  await adoptLeague(firstLeague);

  const dataHome = path.join(root, 'data');
  // The client's summoner (the lookup proxy's first player) as the saved current account, so that
  // the home view opens its profile at once.
  const appData = path.join(dataHome, 'com.ostrel.pravik');
  fs.mkdirSync(appData, { recursive: true });
  const [me] = PLAYERS;
  const account = { puuid: me.puuid, gameName: me.gameName, tagLine: me.tagLine, region: me.region, profileIconId: me.profileIconId, summonerLevel: me.summonerLevel, lastSeenAt: Date.now() };
  fs.writeFileSync(path.join(appData, 'accounts.json'), JSON.stringify({ accounts: [account], currentPuuid: me.puuid }));
  const env = {
    ...process.env,
    PROXY_BASE_URL: proxy.origin,
    PROXY_API_KEY: apiKey,
    STATS_BASE_URL: stats.origin,
    STATS_API_KEY: apiKey,
    ANALYTICS_HOST: analytics.origin,
    ANALYTICS_PROJECT_KEY: projectKey,
    LCU_ROOT_CERT: fs.readFileSync(pki.lcuCaFile, 'utf8'),
    PRAVIK_DDRAGON_ORIGIN: st.origins.ddragon,
    PRAVIK_CDRAGON_ORIGIN: st.origins.cdragon,
    PRAVIK_DOCS_ORIGIN: st.origins.docs,
    UPDATE_HOST: update.origin,
    UPDATE_PUBLIC_KEY: update.publicKey,
    XDG_DATA_HOME: dataHome,
    SSL_CERT_FILE: pki.caFile,
  };

  sayLeague(league);
  say(`static data    CDN ${st.origins.ddragon}  mirror ${st.origins.cdragon}  docs ${st.origins.docs}`);
  say(`statistics     ${stats.origin}   lookup proxy ${proxy.origin}`);
  say(`analytics      ${analytics.origin} (events: ${analytics.info.control}/events)   updates ${update.origin}/latest.json`);
  say(`data directory ${dataHome}`);
  say(`saved account  ${me.gameName}#${me.tagLine} (${me.region}); other players to search: ${PLAYERS.slice(1).map((p) => `${p.gameName}#${p.tagLine}`).join(', ')}`);
  say(`scripted draft ${draftAfter > 0 ? `in ${draftAfter} s` : 'now'}: lobby, queue, ready check, bans, picks (your turn waits for a hover), game; repeats every round`);

  if (o['no-program']) {
    fs.writeFileSync(path.join(root, 'env.sh'), Object.entries(env).filter(([k]) => !(k in process.env) || k === 'SSL_CERT_FILE' || k === 'XDG_DATA_HOME')
      .map(([k, v]) => `export ${k}=${shellQuote(v)}`).join('\n') + '\n');
    say(`no program started; its settings are in ${path.join(root, 'env.sh')}`);
    say('a program started by hand sees every process of the machine: end any other League Client first');
  } else {
    let cmd = [path.resolve(o.program)];
    if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
      if (spawnSync('sh', ['-c', 'command -v xvfb-run'], { stdio: 'ignore' }).status === 0) {
        say('no display: the program runs under xvfb-run, nothing will be visible');
        cmd = ['xvfb-run', '-a', ...cmd];
      } else {
        say('no display and no xvfb-run: the window will not open');
      }
    }
    program = spawn(cmd[0], cmd.slice(1), { env, stdio: 'inherit', detached: true });
    say(`program pid ${program.pid}: ${cmd.join(' ')}`);
    program.on('exit', (code, signal) => stopAll(`program ended (${signal ?? code})`));
    program.on('error', (err) => stopAll(`program failed to start: ${err.message}`, 1));
  }
  for (const f of fakes) f.exited.then(() => stopAll(`fake ${f.kind} ended`, stopping ? 0 : 1));
  const again = () => {
    if (!league) restartLeague().catch((err) => say(`the League Client did not start again: ${err.message}`));
  };
  process.on('SIGUSR1', again);
  if (process.stdin.isTTY) process.stdin.on('data', again);
  if (seconds > 0) setTimeout(() => stopAll(`${seconds} s elapsed`), seconds * 1000);
  say(o['no-program'] ? 'press Ctrl-C to stop' : 'close the window or press Ctrl-C to stop');
} catch (err) {
  process.stderr.write(`[sandbox] ${err.stack ?? err}\n`);
  await stopAll('start failed', 1);
}
