// Memory over many champion selects: the whole program (its process tree) walks the fake League
// Client's scripted draft (lobby, queue, ready check, bans, picks, game, end of game) again and
// again, as a player who leaves it open for days does, against the fakes of every service the page
// reads (static data, statistics, the player lookup proxy, analytics), with the client's account
// saved so that the home view opens its profile. After the first rounds and again after many, the
// draft pauses in the lobby and the tree's PSS is measured once it has settled; what grows between
// the two is what champion selects leave behind. Each measurement is printed as it is taken, with
// the web page's JavaScript heap as the engine's own log tells it (JSC_logGC): its size after the
// latest collection and its live size after the latest full one, so that a figure can be read as
// garbage the engine has not yet collected or as memory kept, and the web process less that heap.
// Each figure is followed by the tree's CPU at rest in the lobby (the engine's collections among
// it), and the end by the tree's average CPU over the rounds between the marks.
// Usage: node soak_memory_bench.mjs <pravik> [rounds] [first mark] [step ms] [every]
//   rounds: champion selects in all (100); first mark: the round of the first figure (10);
//   step ms: the pace of the draft (150; the player's turn waits five steps for a hover, and the
//   import waits 500 ms after the last change); every: a figure also every this many rounds (0: only
//   at the two marks).
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { programSubscribed, requested, saveCurrentAccount, startServices } from "./program_fakes.mjs";
import { MiB, cpuBetween, cpuByPid, killTree, pss, settle, sleep } from "./proc_tree.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const { PLAYERS } = await import(path.join(here, "../native/tests/fakes/data/players.mjs"));

const [program, roundsText = "100", firstText = "10", stepText = "150", everyText = "0"] = process.argv.slice(2);
if (!program) {
  console.error("usage: node soak_memory_bench.mjs <pravik> [rounds] [first mark] [step ms] [every]");
  process.exit(2);
}
const [ROUNDS, FIRST, STEP_MS, EVERY] = [roundsText, firstText, stepText, everyText].map(Number);

// After each figure, the tree's CPU at rest in the lobby is counted over this long.
const IDLE_MS = 10_000;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-soak-"));
const dirs = Object.fromEntries(
  ["home", "data", "cache", "config"].map((d) => [d, fs.mkdirSync(path.join(work, d), { recursive: true }) ?? path.join(work, d)]),
);
// The client's summoner (the lookup proxy's first player) as the saved current account.
saveCurrentAccount(path.join(dirs.data, "com.ostrel.pravik"), PLAYERS[0]);

const services = await startServices(work, { proxy: true, analytics: true, maxSeconds: 24 * 3600 });
let app = null;
const started = Date.now();
const minutes = () => ((Date.now() - started) / 60_000).toFixed(1);
const mib = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;
// The engine's log of every collection, per heap (the page's is the largest; the program's own
// process has a small one): the size after the latest collection and after the latest full one.
const heaps = new Map();
function readGcLog(stream) {
  let text = "";
  const started = new Map();
  stream.setEncoding("utf8");
  stream.on("data", (chunk) => {
    text += chunk;
    // Lines of two processes may interleave, so the scan is by pattern, not by line.
    for (const m of text.matchAll(/GC<(0x[0-9a-f]+)>: START \w+ \d+kb => (\w+)/g)) started.set(m[1], m[2]);
    for (const m of text.matchAll(/GC<(0x[0-9a-f]+)>: [^\]]*?=> (\d+)kb, p=/g)) {
      const heap = heaps.get(m[1]) ?? { after: 0, full: 0 };
      heap.after = Number(m[2]) * 1024;
      if (started.get(m[1]) === "FullCollection") heap.full = heap.after;
      heaps.set(m[1], heap);
    }
    text = text.slice(Math.max(0, text.lastIndexOf("\n") + 1));
  });
}
const pageHeap = () => [...heaps.values()].reduce((a, b) => (b.after > (a?.after ?? -1) ? b : a), undefined);

const line = (label, r) =>
  `${label.padEnd(26)} ${mib(r.total).padStart(10)}  (anonymous ${mib(r.anon)}; ${[...r.byName].map(([n, b]) => `${n} ${mib(b)}`).join(", ")})`;

try {
  const league = await services.startLeague();
  app = spawn(program, [], {
    env: {
      ...process.env, ...services.env, JSC_logGC: "1",
      HOME: dirs.home, XDG_DATA_HOME: dirs.data, XDG_CACHE_HOME: dirs.cache, XDG_CONFIG_HOME: dirs.config,
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  readGcLog(app.stderr);
  await programSubscribed(league);
  await requested(league, "/lol-summoner/v1/current-summoner", "asked the client for its account");
  await sleep(3000);

  // One scripted champion select from the lobby back to the lobby; the draft is started anew for
  // each, so that every measurement finds it at rest in the lobby.
  let done = 0;
  const round = async () => {
    await league.control.scenario({ name: "draft", stepMs: STEP_MS, loop: false });
    for (;;) {
      await sleep(Math.max(50, STEP_MS / 2));
      const status = await league.control.request("GET", "/scenario");
      if (status.done) break;
    }
    done += 1;
  };
  const measure = async () => {
    const figure = await settle(app.pid);
    // What the tree spends, settled, while it waits in the lobby (the engine's collections among it).
    const before = cpuByPid(app.pid);
    await sleep(IDLE_MS);
    const idle = cpuBetween(before, cpuByPid(app.pid)) / (IDLE_MS / 1000);
    const heap = pageHeap();
    // What the web process holds besides the page's heap: the web engine's own memory.
    const web = figure.byName.get("WebKitWebProces");
    const js = heap
      ? `; JavaScript heap ${mib(heap.after)}, live ${mib(heap.full)} after its last full collection` +
        (web ? `; the web process less that heap ${mib(web - heap.after)}` : "")
      : "";
    console.log(line(`after ${done} champion selects`, figure) + `${js}; then idle ${(idle * 100).toFixed(2)} % of a core  [${minutes()} min]`);
    return figure;
  };

  console.log(`memory over ${ROUNDS} champion selects (PSS of the whole process tree, settled in the lobby; a step every ${STEP_MS} ms)`);
  await measure();
  while (done < FIRST) await round();
  // Only the champion-select view asks for the champion's page: the walk reached it.
  await requested(services.stats, "/champion/", "showed the champion-select view");
  const first = await measure();
  let last = first;
  // The tree's CPU over the rounds after the first mark, the settling in the lobby left out.
  let [cpu, walked] = [0, 0];
  while (done < ROUNDS) {
    const [before, since] = [cpuByPid(app.pid), Date.now()];
    await round();
    cpu += cpuBetween(before, cpuByPid(app.pid));
    walked += Date.now() - since;
    if (done === ROUNDS || (EVERY > 0 && done % EVERY === 0)) last = await measure();
  }
  const grown = last.total - first.total;
  const per100 = (grown / (ROUNDS - FIRST)) * 100;
  console.log(`ratio after ${ROUNDS} / after ${FIRST}: ${(last.total / first.total).toFixed(3)} (anonymous ${(last.anon / first.anon).toFixed(3)}); ` +
    `${mib(grown)} more, ${mib(per100)} per 100 champion selects; ${minutes()} min in all`);
  console.log(`CPU of the tree over champion selects ${FIRST + 1} to ${ROUNDS}: ${(cpu / (walked / 1000)).toFixed(3)} cores on average ` +
    `(${cpu.toFixed(1)} s in ${(walked / 1000).toFixed(0)} s)`);
} finally {
  if (app) killTree(app.pid);
  await services.stop();
  await sleep(300);
  fs.rmSync(work, { recursive: true, force: true });
}
