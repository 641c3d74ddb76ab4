// CPU time per champion-select event of the whole program (its process tree: the native process,
// WebKit's web process rendering the champion-select view, the network process) against a Node.js
// client of the same fake League Client (lcu_ws_node_client.mjs: `ws` and JSON.parse of the same
// events), both connected at once and fed the same stream, under the X server this runs in. Two
// kinds of event: each one changes what the view shows (the hovered champion alternates between
// two whose builds are loaded), and only the phase timer moves. The idle CPU of each tree over the
// same time is taken off, so the figures are what the events cost.
// Usage: node event_cpu_bench.mjs <pravik> [events per kind] [rounds]
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";
import { champSelectSession, programSubscribed, requested, startServices } from "./program_fakes.mjs";
import { cpuBetween, cpuByPid, killTree, median, sleep } from "./proc_tree.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [program, eventsText = "500", roundsText = "3"] = process.argv.slice(2);
if (!program) {
  console.error("usage: node event_cpu_bench.mjs <pravik> [events per kind] [rounds]");
  process.exit(2);
}
const EVENTS = Number(eventsText);
const ROUNDS = Number(roundsText);
// Events far enough apart that each is read (and, when it changes the view, rendered) alone, as in
// a real champion select.
const INTERVAL_MS = { changes: 20, timer: 5 };
const SESSION_URI = "/lol-champ-select/v1/session";

const processName = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "ended";
  }
};

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-event-cpu-"));
const services = await startServices(work);
const children = [];

function startNodeClient(league) {
  const child = spawn(process.execPath, [path.join(here, "lcu_ws_node_client.mjs"), String(league.port), league.token, services.pki.lcuCaFile], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  children.push(child);
  const lines = readline.createInterface({ input: child.stdout });
  const next = () => new Promise((resolve) => lines.once("line", resolve));
  return { child, ready: next(), stats: async () => (child.stdin.write("stats\n"), JSON.parse(await next())) };
}

try {
  const dirs = Object.fromEntries(["home", "data", "cache", "config"].map((d) => [d, fs.mkdirSync(path.join(work, d), { recursive: true }) ?? path.join(work, d)]));
  const league = await services.startLeague();
  const app = spawn(program, [], {
    env: { ...process.env, ...services.env, HOME: dirs.home, XDG_DATA_HOME: dirs.data, XDG_CACHE_HOME: dirs.cache, XDG_CONFIG_HOME: dirs.config },
    stdio: ["ignore", "ignore", "ignore"],
  });
  children.push(app);
  await programSubscribed(league);
  const node = startNodeClient(league);
  await node.ready;

  // Both champions' builds loaded once, then a quiet moment.
  const ahri = champSelectSession(103);
  const annie = champSelectSession(1);
  // Only the champion-select view asks for the hovered champion's page: a figure of another view
  // would not be this one.
  await league.control.setState({ phase: "ChampSelect", queueId: 420, session: ahri });
  await requested(services.stats, "/champion/ahri", "showed the champion-select view");
  await sleep(8000);
  await league.control.event(SESSION_URI, annie, "Update");
  await requested(services.stats, "/champion/annie", "showed the hovered champion's build");
  await sleep(8000);
  await league.control.event(SESSION_URI, ahri, "Update");
  await sleep(5000);

  const timerOnly = Array.from({ length: 30 }, (_, n) => ({
    ...ahri,
    timer: { ...ahri.timer, adjustedTimeLeftInPhase: 30000 - n * 1000, internalNowInEpochMs: 1732000000000 + n * 1000 },
  }));
  const kinds = [
    { name: "the hovered champion changes", datas: [annie, ahri], intervalMs: INTERVAL_MS.changes },
    { name: "only the phase timer moves", datas: timerOnly, intervalMs: INTERVAL_MS.timer },
  ];
  const idleRate = async (seconds) => {
    const a = [cpuByPid(app.pid), cpuByPid(node.child.pid)];
    await sleep(seconds * 1000);
    const b = [cpuByPid(app.pid), cpuByPid(node.child.pid)];
    return [cpuBetween(a[0], b[0]) / seconds, cpuBetween(a[1], b[1]) / seconds];
  };
  const [idleApp, idleNode] = await idleRate(10);

  console.log(`CPU per champion-select event, whole process tree, ${EVENTS} events per kind and round`);
  console.log(`idle: pravik ${(idleApp * 1000).toFixed(1)} ms/s, node client ${(idleNode * 1000).toFixed(1)} ms/s (taken off below)`);
  for (const kind of kinds) {
    const ratios = [];
    const mine = [];
    const theirs = [];
    const byProcess = new Map();
    for (let round = 0; round < ROUNDS; round++) {
      const before = [cpuByPid(app.pid), cpuByPid(node.child.pid)];
      const t0 = performance.now();
      const seenBefore = (await node.stats()).events;
      await league.control.eventStream(SESSION_URI, kind.datas, EVENTS, kind.intervalMs);
      // What is still queued is part of the cost: wait until the Node client read every event and
      // the program had a moment to render the last.
      for (let i = 0; i < 100 && (await node.stats()).events - seenBefore < EVENTS; i++) await sleep(100);
      await sleep(1000);
      const seconds = (performance.now() - t0) / 1000;
      const after = [cpuByPid(app.pid), cpuByPid(node.child.pid)];
      const a = Math.max(0, cpuBetween(before[0], after[0]) - idleApp * seconds) / EVENTS;
      for (const [pid, spent] of after[0]) {
        const name = processName(pid);
        byProcess.set(name, (byProcess.get(name) ?? 0) + (spent - (before[0].get(pid) ?? 0)) / EVENTS / ROUNDS);
      }
      const b = Math.max(0, cpuBetween(before[1], after[1]) - idleNode * seconds) / EVENTS;
      mine.push(a * 1e6);
      theirs.push(b * 1e6);
      ratios.push(a / b);
      await sleep(2000);
    }
    const us = (values) => `${median(values).toFixed(0)} µs (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;
    console.log(`${kind.name} (one every ${kind.intervalMs} ms): pravik ${us(mine)}, node client ${us(theirs)}, ratio pravik / node ${median(ratios).toFixed(1)}`);
    console.log(`  by process, idle included (µs per event): ${[...byProcess].map(([n, t]) => `${n} ${(t * 1e6).toFixed(0)}`).join(", ")}`);
  }
} finally {
  for (const child of children) killTree(child.pid);
  await services.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
