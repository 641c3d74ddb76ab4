// CPU of the whole program (its process tree: the native process, WebKit's web and network
// processes) through the sandbox's scripted champion select, from the lobby to the end of the
// game (queue, ready check, ten bans, the picks, the player's turn and lock-in, the game), one step
// every 2.5 s, as a share of one core over the whole walk; beside it the same tree idle on the
// saved account's profile just before. The program runs against every fake as in the sandbox.
// Run it in a process namespace of its own, so that the program finds this run's fake League
// Client.
// Usage: node champ_select_cpu_bench.mjs <pravik> [rounds] [step ms]
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { programSubscribed, saveCurrentAccount, startServices } from "./program_fakes.mjs";
import { cpuBetween, cpuByPid, killTree, median, sleep, untilQuiet } from "./proc_tree.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const { PLAYERS } = await import(path.join(here, "../native/tests/fakes/data/players.mjs"));

const [programArg, roundsText = "2", stepText = "2500"] = process.argv.slice(2);
if (!programArg) {
  console.error("usage: node champ_select_cpu_bench.mjs <pravik> [rounds] [step ms]");
  process.exit(2);
}
const program = path.resolve(programArg);
const ROUNDS = Number(roundsText);
const STEP_MS = Number(stepText);
const IDLE_SECONDS = 20;

const processName = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "ended";
  }
};

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-champ-select-cpu-"));
let services = null;
let app = null;
try {
  services = await startServices(work, { proxy: true, analytics: true, update: true, maxSeconds: 3600 });
  const league = await services.startLeague({ wsDelayMs: 3000 });

  // The client's summoner as the saved current account: the home view opens its profile.
  const dirs = Object.fromEntries(["home", "data", "cache", "config"].map((d) => [d, path.join(work, d)]));
  for (const dir of Object.values(dirs)) fs.mkdirSync(dir, { recursive: true });
  saveCurrentAccount(path.join(dirs.data, "com.ostrel.pravik"), PLAYERS[0]);
  app = spawn(program, [], {
    env: {
      ...process.env,
      ...services.env,
      HOME: dirs.home,
      XDG_DATA_HOME: dirs.data,
      XDG_CACHE_HOME: dirs.cache,
      XDG_CONFIG_HOME: dirs.config,
    },
    stdio: ["ignore", "ignore", "inherit"],
  });
  await programSubscribed(league);
  // The profile has asked for its matches and the page has settled.
  for (let i = 0; i < 600 && (await services.proxy.control.log({ path: "/v1/matches" })).length === 0; i++) await sleep(100);
  await untilQuiet(app.pid, { timeoutMs: 600_000 });

  const before = cpuByPid(app.pid);
  await sleep(IDLE_SECONDS * 1000);
  const idle = cpuBetween(before, cpuByPid(app.pid)) / IDLE_SECONDS;

  console.log(`whole-tree CPU through the scripted champion select, a step every ${STEP_MS} ms, ${ROUNDS} rounds`);
  console.log(`idle on the profile before it: ${(idle * 100).toFixed(2)} % of one core`);
  const shares = [];
  const byProcess = new Map();
  for (let round = 0; round < ROUNDS; round++) {
    const start = cpuByPid(app.pid);
    const t0 = performance.now();
    await league.control.scenario({ name: "draft", stepMs: STEP_MS, loop: false });
    for (;;) {
      await sleep(500);
      const status = await league.control.request("GET", "/scenario");
      if (status.done || !status.running) break;
    }
    const seconds = (performance.now() - t0) / 1000;
    const end = cpuByPid(app.pid);
    const share = cpuBetween(start, end) / seconds;
    shares.push(share);
    for (const [pid, spent] of end) {
      const name = processName(pid);
      byProcess.set(name, (byProcess.get(name) ?? 0) + (spent - (start.get(pid) ?? 0)) / seconds / ROUNDS);
    }
    console.log(`round ${round + 1}: ${seconds.toFixed(0)} s, ${(share * 100).toFixed(1)} % of one core`);
    await untilQuiet(app.pid, { timeoutMs: 600_000 });
  }
  const pct = (values) => `${(median(values) * 100).toFixed(1)} % (${(Math.min(...values) * 100).toFixed(1)}–${(Math.max(...values) * 100).toFixed(1)})`;
  console.log(`the whole champion select: ${pct(shares)} of one core; ${(median(shares) / idle).toFixed(1)} times the idle profile`);
  console.log(`  by process (% of one core): ${[...byProcess].sort((a, b) => b[1] - a[1]).map(([n, v]) => `${n} ${(v * 100).toFixed(2)}`).join(", ")}`);
} finally {
  if (app) killTree(app.pid);
  await services?.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
