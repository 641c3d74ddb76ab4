// Idle CPU of the program's own process (every thread of it; WebKit's web and network processes are
// not counted) on the home view with no League Client running, with and without 3,000 more idle
// threads on the machine, under the X server this runs in (Xvfb). While no client runs, the watcher
// scans the process table every pass, so this shows how that cost grows with what the machine runs.
//
// The program runs in a process namespace of its own (unshare), so that League clients of other
// programs on this machine (tests' fake clients among them) are not found, and the machine it sees
// is known: its own process tree, a desktop's worth of idle processes (idle_threads, 150 by
// default) and, on one side, 3,000 idle threads in one more process. The helpers end with this
// benchmark. The two sides take turns; the figures are the medians over the rounds and their range.
// CPU time is each thread's time on a CPU in nanoseconds (/proc/<pid>/task/<tid>/schedstat),
// sampled every second, so that fractions of a percent show and a thread that ends keeps what it
// had at its last sample.
// Usage: node idle_cpu_bench.mjs <pravik> <idle_threads> [seconds per side] [rounds] [threads]
//        [desktop processes]
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { startServices } from "./program_fakes.mjs";
import { killTree, median, sleep } from "./proc_tree.mjs";

const args = process.argv.slice(2);
const [program, helper] = args.slice(0, 2).map((file) => file && path.resolve(file));
if (!program || !helper) {
  console.error("usage: node idle_cpu_bench.mjs <pravik> <idle_threads> [seconds per side] [rounds] [threads] [desktop processes]");
  process.exit(2);
}
const [SECONDS, ROUNDS, THREADS, DESKTOP] = [args[2] ?? 40, args[3] ?? 3, args[4] ?? 3000, args[5] ?? 150].map(Number);
// Without root, a user namespace gives the right to make the others.
const asUser = process.getuid() === 0 ? [] : ["--user", "--map-root-user"];

// Nanoseconds on a CPU of each thread of a process, with the thread's name ("main" for the main
// thread).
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
      const ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]);
      const name = tid === String(pid) ? "main" : fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8").trim();
      times.set(tid, { ns, name });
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
  const byName = new Map();
  for (const [tid, t] of last) {
    const spent = t.ns - (first.get(tid)?.ns ?? 0);
    ns += spent;
    byName.set(t.name, (byName.get(t.name) ?? 0) + spent);
  }
  return { share: ns / 1e9 / elapsed, byName, elapsed };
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
let outer = null;
const helpers = [];
try {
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
  // The home view loads its data from the fakes, then the program only watches for the client.
  await sleep(15000);

  const sides = { without: [], with: [] };
  const names = { without: new Map(), with: new Map() };
  const seen = { without: [], with: [] };
  const run = async (side) => {
    let threads = null;
    if (side === "with") {
      threads = startIdle(app, 0, THREADS);
      helpers.push(threads);
      await threads.ready;
      await sleep(10000); // a few passes: the new threads are listed and their names settled
    }
    seen[side].push(namespaceTasks(app));
    const r = await measure(app, SECONDS);
    sides[side].push(r.share);
    for (const [name, ns] of r.byName) names[side].set(name, (names[side].get(name) ?? 0) + ns / r.elapsed / ROUNDS);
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
  for (const side of ["without", "with"]) {
    const top = [...names[side]].sort((a, b) => b[1] - a[1]).filter(([, ns]) => ns >= 1000).slice(0, 8);
    console.log(`by thread, ${side} (µs/s): ${top.map(([n, ns]) => `${n} ${(ns / 1000).toFixed(1)}`).join(", ")}`);
  }
} finally {
  for (const h of helpers) await h.stop();
  if (outer) killTree(outer.pid);
  await services.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
