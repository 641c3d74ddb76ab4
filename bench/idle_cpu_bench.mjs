// Idle CPU of the program's own process (every thread of it; WebKit's web and network processes are
// not counted) on the home view with no League Client running, with and without 3,000 more idle
// threads on the machine, under the X server this runs in (Xvfb). While no client runs, the watcher
// scans the process table every pass, so this shows how that cost grows with what the machine runs.
//
// The program runs in a process namespace of its own (unshare), so that League clients of other
// programs on this machine (tests' fake clients among them) are not found, and the machine it sees
// is known: its own process tree, a desktop's worth of idle processes (idle_threads, 150 by
// default) and, on one side, 3,000 idle threads in one more process, measured once the watcher has
// settled their names (what they cost while they arrive is printed on its own). The helpers end
// with this benchmark. The two sides take turns; the figures are the medians over the rounds and
// their range.
// CPU time is each thread's time on a CPU in nanoseconds (/proc/<pid>/task/<tid>/schedstat),
// sampled every second, so that fractions of a percent show and a thread that ends keeps what it
// had at its last sample.
// WebKitGTK's MiniBrowser (the bare web view) idles on the same built page meanwhile, outside the
// namespace, and its own process is measured over the same time: the floor of a window that shows
// this page and does nothing else.
// Usage: node idle_cpu_bench.mjs <pravik> <idle_threads> <dist dir> [seconds per side] [rounds]
//        [threads] [desktop processes] [minibrowser]
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { pageScript, servePage } from "./page_server.mjs";
import { startServices } from "./program_fakes.mjs";
import { killTree, median, sleep } from "./proc_tree.mjs";

const args = process.argv.slice(2);
const [program, helper, dist] = args.slice(0, 3).map((file) => file && path.resolve(file));
if (!program || !helper || !dist) {
  console.error("usage: node idle_cpu_bench.mjs <pravik> <idle_threads> <dist dir> [seconds per side] [rounds] [threads] [desktop processes] [minibrowser]");
  process.exit(2);
}
const [SECONDS, ROUNDS, THREADS, DESKTOP] = [args[3] ?? 30, args[4] ?? 3, args[5] ?? 3000, args[6] ?? 150].map(Number);
const minibrowser = args[7] ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const ARRIVAL_SECONDS = 60;
// Without root, a user namespace gives the right to make the others.
const asUser = process.getuid() === 0 ? [] : ["--user", "--map-root-user"];

// Nanoseconds on a CPU and times scheduled onto one (its wake-ups, mostly) of each thread of a
// process, with the thread's name ("main" for the main thread).
function threadTimes(pid) {
  const times = new Map();
  let tids = [];
  try {
    tids = fs.readdirSync(`/proc/${pid}/task`);
  } catch {
    return times;
  }
  for (const tid of tids) {
    try {
      const [ns, , runs] = fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ").map(Number);
      const name = tid === String(pid) ? "main" : fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8").trim();
      times.set(tid, { ns, runs, name });
    } catch {
      // the thread ended meanwhile
    }
  }
  return times;
}

// The processes and threads in the program's namespace: what its watcher lists.
function namespaceTasks(root) {
  const outer = fs.readlinkSync(`/proc/${root}/ns/pid`);
  let processes = 0;
  let tasks = 0;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/ns/pid`) !== outer) continue;
      processes += 1;
      tasks += fs.readdirSync(`/proc/${entry}/task`).length;
    } catch {
      // ended meanwhile
    }
  }
  return { processes, tasks };
}

function children(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// CPU of one process over `seconds`: the fraction of one core, and nanoseconds by thread name.
async function measure(pid, seconds) {
  const first = threadTimes(pid);
  const last = new Map(first);
  const t0 = performance.now();
  for (let i = 0; i < seconds; i++) {
    await sleep(1000);
    for (const [tid, t] of threadTimes(pid)) last.set(tid, t);
  }
  const elapsed = (performance.now() - t0) / 1000;
  let ns = 0;
  let runs = 0;
  const byName = new Map();
  for (const [tid, t] of last) {
    const spent = t.ns - (first.get(tid)?.ns ?? 0);
    ns += spent;
    runs += t.runs - (first.get(tid)?.runs ?? 0);
    byName.set(t.name, (byName.get(t.name) ?? 0) + spent);
  }
  // On a loaded or virtual machine a wake-up costs far more than the work it wakes for, so their
  // count is the steadier figure.
  return { share: ns / 1e9 / elapsed, wakeups: runs / elapsed, byName, elapsed };
}

// idle_threads inside the program's namespace.
function startIdle(programPid, processes, threads) {
  const child = spawn("nsenter", ["--target", String(programPid), ...(asUser.length ? ["--user", "--preserve-credentials"] : []), "--pid", "--mount", helper, String(processes), String(threads)], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = readline.createInterface({ input: child.stdout });
  const ready = new Promise((resolve, reject) => {
    lines.once("line", (line) => (line === "ready" ? resolve() : reject(new Error(`idle_threads said ${line}`))));
    child.once("exit", (code) => reject(new Error(`idle_threads ended (${code})`)));
  });
  const stop = () =>
    new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once("exit", resolve);
      child.stdin.end();
    });
  return { ready, stop };
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-idle-cpu-"));
const dirs = Object.fromEntries(
  ["home", "data", "cache", "config"].map((d) => [d, fs.mkdirSync(path.join(work, d), { recursive: true }) ?? path.join(work, d)]),
);
const services = await startServices(work);
const page = await servePage(dist);
let outer = null;
let bare = null;
const helpers = [];
try {
  const bareHome = path.join(work, "minibrowser");
  for (const d of ["home", "data", "cache", "config"]) fs.mkdirSync(path.join(bareHome, d), { recursive: true });
  bare = spawn(minibrowser, [page.origin], {
    env: { ...process.env, HOME: path.join(bareHome, "home"), XDG_DATA_HOME: path.join(bareHome, "data"), XDG_CACHE_HOME: path.join(bareHome, "cache"), XDG_CONFIG_HOME: path.join(bareHome, "config") },
    stdio: ["ignore", "ignore", "ignore"],
  });
  outer = spawn("unshare", [...asUser, "--pid", "--fork", "--mount-proc", "--kill-child", program], {
    env: { ...process.env, ...services.env, HOME: dirs.home, XDG_DATA_HOME: dirs.data, XDG_CACHE_HOME: dirs.cache, XDG_CONFIG_HOME: dirs.config },
    stdio: ["ignore", "ignore", "inherit"],
  });
  let app = 0;
  for (let i = 0; i < 100 && !app; i++) {
    await sleep(100);
    app = children(outer.pid)[0] ?? 0;
  }
  if (!app) throw new Error("the program did not start in its namespace");
  const webProcess = () => children(app).some((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces");
    } catch {
      return false;
    }
  });
  for (let i = 0; i < 600 && !webProcess(); i++) await sleep(100);
  if (!webProcess()) throw new Error("the program never started its web view");
  const desktop = startIdle(app, DESKTOP, 0);
  helpers.push(desktop);
  await desktop.ready;
  // The home view loads its data from the fakes, then the program only watches for the client,
  // once it has settled the desktop's names.
  await sleep(ARRIVAL_SECONDS * 1000);

  const script = pageScript(dist);
  for (let i = 0; i < 600 && !page.served.has(script); i++) await sleep(100);
  if (!page.served.has(script)) throw new Error("MiniBrowser never loaded the page");

  const sides = { without: [], with: [] };
  const wakeups = { without: [], with: [], MiniBrowser: [] };
  const floor = [];
  const names = { without: new Map(), with: new Map(), MiniBrowser: new Map() };
  const seen = { without: [], with: [] };
  let arrival = null;
  const run = async (side) => {
    let threads = null;
    if (side === "with") {
      threads = startIdle(app, 0, THREADS);
      helpers.push(threads);
      await threads.ready;
      // The watcher reads each new name again over its next 16 passes (48 s and more): the idle
      // machine is measured after that. The first round measures that arrival too, on its own.
      if (arrival === null) arrival = await measure(app, ARRIVAL_SECONDS);
      else await sleep(ARRIVAL_SECONDS * 1000);
    }
    seen[side].push(namespaceTasks(app));
    const [r, f] = await Promise.all([measure(app, SECONDS), measure(bare.pid, SECONDS)]);
    sides[side].push(r.share);
    floor.push(f.share);
    wakeups[side].push(r.wakeups);
    wakeups.MiniBrowser.push(f.wakeups);
    for (const [name, ns] of r.byName) names[side].set(name, (names[side].get(name) ?? 0) + ns / r.elapsed / ROUNDS);
    for (const [name, ns] of f.byName) names.MiniBrowser.set(name, (names.MiniBrowser.get(name) ?? 0) + ns / f.elapsed / ROUNDS / 2);
    if (threads) {
      await threads.stop();
      helpers.pop();
      await sleep(10000);
    }
  };
  console.log(`idle CPU of the program's own process (all its threads), home view, no League Client; ${ROUNDS} rounds of ${SECONDS} s per side`);
  for (let round = 0; round < ROUNDS; round++) {
    // Turns swap every round, so that a load that drifts over the run weighs on both sides.
    const order = round % 2 === 0 ? ["without", "with"] : ["with", "without"];
    for (const side of order) await run(side);
    console.log(`round ${round + 1}: without ${(sides.without[round] * 100).toFixed(3)} % of one core, with ${THREADS} idle threads ${(sides.with[round] * 100).toFixed(3)} %`);
  }
  const pct = (values) => `${(median(values) * 100).toFixed(3)} % (${(Math.min(...values) * 100).toFixed(3)}–${(Math.max(...values) * 100).toFixed(3)})`;
  const ratios = sides.with.map((w, i) => w / sides.without[i]);
  const count = (side) => `${seen[side][0].processes} processes, ${seen[side][0].tasks} threads`;
  console.log(`the program's namespace: ${count("without")} without; ${count("with")} with`);
  console.log(`without: ${pct(sides.without)} of one core; with ${THREADS} idle threads: ${pct(sides.with)}`);
  console.log(`ratio with / without: ${(median(sides.with) / median(sides.without)).toFixed(2)} (rounds ${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`);
  console.log(`MiniBrowser's own process on the same page meanwhile: ${pct(floor)} of one core`);
  const perSecond = (values) => `${median(values).toFixed(2)} (${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)})`;
  console.log(`wake-ups per second: without ${perSecond(wakeups.without)}, with ${perSecond(wakeups.with)}, MiniBrowser ${perSecond(wakeups.MiniBrowser)}`);
  console.log(`ratio without / MiniBrowser: ${(median(sides.without) / median(floor)).toFixed(2)}; with / MiniBrowser: ${(median(sides.with) / median(floor)).toFixed(2)}`);
  console.log(`the first ${ARRIVAL_SECONDS} s after the ${THREADS} threads start (their names read and read again): ${(arrival.share * 100).toFixed(3)} % of one core`);
  for (const side of ["without", "with", "MiniBrowser"]) {
    const top = [...names[side]].sort((a, b) => b[1] - a[1]).filter(([, ns]) => ns >= 1000).slice(0, 8);
    console.log(`by thread, ${side} (µs/s): ${top.map(([n, ns]) => `${n} ${(ns / 1000).toFixed(1)}`).join(", ")}`);
  }
} finally {
  for (const h of helpers) await h.stop();
  if (outer) killTree(outer.pid);
  if (bare) killTree(bare.pid);
  page.server.close();
  await services.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
