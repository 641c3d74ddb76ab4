// CPU of the whole program (its process tree: the native process, WebKit's web and network
// processes) through the sandbox's scripted champion select, from the lobby to the end of the
// game (queue, ready check, ten bans, the picks, the player's turn and lock-in, the game), one step
// every 2.5 s, as a share of one core over the whole walk; beside it the same tree idle on the
// saved account's profile just before. The program runs against every fake as in the sandbox.
// Run it in a process namespace of its own, so that the program finds this run's fake League
// Client.
// Usage: node champ_select_cpu_bench.mjs <pravik> [rounds] [step ms]
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { programSubscribed } from "./program_fakes.mjs";
import { cpuBetween, cpuByPid, killTree, median, sleep, untilQuiet } from "./proc_tree.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const fakesDir = path.join(here, "../native/tests/fakes");
const { ensurePki, startFake } = await import(path.join(fakesDir, "lib/index.mjs"));
const { PLAYERS } = await import(path.join(fakesDir, "data/players.mjs"));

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
const fakes = [];
let app = null;
try {
  const pki = ensurePki(path.join(work, "pki"));
  const common = { pkiDir: pki.dir, maxSeconds: 3600 };
  const apiKey = crypto.randomBytes(32).toString("hex");
  const alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const projectKey = `phc_${Array.from(crypto.randomBytes(44), (b) => alnum[b % alnum.length]).join("")}`;
  const [st, stats, proxy, analytics, update, league] = await Promise.all([
    startFake("static", common),
    startFake("stats", { ...common, apiKey }),
    startFake("proxy", { ...common, apiKey }),
    startFake("analytics", { ...common, projectKey }),
    startFake("update", common),
    startFake("league", { ...common, wsDelayMs: 3000 }),
  ]);
  fakes.push(st, stats, proxy, analytics, update, league);
  await update.control.release({ noUpdate: true });

  // The client's summoner as the saved current account: the home view opens its profile.
  const dirs = Object.fromEntries(["home", "data", "cache", "config"].map((d) => [d, path.join(work, d)]));
  for (const dir of Object.values(dirs)) fs.mkdirSync(dir, { recursive: true });
  const appData = path.join(dirs.data, "com.ostrel.pravik");
  fs.mkdirSync(appData, { recursive: true });
  const [me] = PLAYERS;
  const account = { puuid: me.puuid, gameName: me.gameName, tagLine: me.tagLine, region: me.region, profileIconId: me.profileIconId, summonerLevel: me.summonerLevel, lastSeenAt: Date.now() };
  fs.writeFileSync(path.join(appData, "accounts.json"), JSON.stringify({ accounts: [account], currentPuuid: me.puuid }));
  app = spawn(program, [], {
    env: {
      ...process.env,
      PROXY_BASE_URL: proxy.origin,
      PROXY_API_KEY: apiKey,
      STATS_BASE_URL: stats.origin,
      STATS_API_KEY: apiKey,
      ANALYTICS_HOST: analytics.origin,
      ANALYTICS_PROJECT_KEY: projectKey,
      LCU_ROOT_CERT: fs.readFileSync(pki.lcuCaFile, "utf8"),
      PRAVIK_DDRAGON_ORIGIN: st.origins.ddragon,
      PRAVIK_CDRAGON_ORIGIN: st.origins.cdragon,
      PRAVIK_DOCS_ORIGIN: st.origins.docs,
      UPDATE_HOST: update.origin,
      UPDATE_PUBLIC_KEY: update.publicKey,
      SSL_CERT_FILE: pki.caFile,
      HOME: dirs.home,
      XDG_DATA_HOME: dirs.data,
      XDG_CACHE_HOME: dirs.cache,
      XDG_CONFIG_HOME: dirs.config,
    },
    stdio: ["ignore", "ignore", "inherit"],
  });
  await programSubscribed(league);
  // The profile has asked for its matches and the page has settled.
  for (let i = 0; i < 600 && (await proxy.control.log({ path: "/v1/matches" })).length === 0; i++) await sleep(100);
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
  await Promise.all(fakes.map((fake) => fake.stop()));
  fs.rmSync(work, { recursive: true, force: true });
}
