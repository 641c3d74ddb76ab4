// What the whole-program benchmarks measure of a process and all its descendants (WebKit's web and
// network processes, Chromium's renderer, GPU and utility processes): PSS from
// /proc/<pid>/smaps_rollup and CPU time from /proc/<pid>/stat, plus the pixels of a window.
import { execFile } from "node:child_process";
import fs from "node:fs";
import { promisify } from "node:util";

const run = promisify(execFile);
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const MiB = 1024 * 1024;
// Clock ticks per second of /proc/<pid>/stat (USER_HZ; 100 on every Linux build Debian ships).
const TICKS = 100;

// The fields of /proc/<pid>/stat after the command name, which may hold spaces and parentheses.
function statFields(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
}

function children() {
  const byParent = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = Number(statFields(entry)[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return byParent;
}

export function tree(root) {
  const byParent = children();
  const all = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    all.push(pid);
    queue.push(...(byParent.get(pid) ?? []));
  }
  return all;
}

// The tree's PSS in bytes, in all, its anonymous part (heaps, JIT code, GPU buffers: what the
// processes made themselves, not the pages of files they share with others) and by process name.
export function pss(root) {
  let total = 0;
  let anon = 0;
  const byName = new Map();
  for (const pid of tree(root)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0) * 1024;
      const bytes = field("Pss");
      const name = fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      total += bytes;
      anon += field("Pss_Anon");
      byName.set(name, (byName.get(name) ?? 0) + bytes);
    } catch {
      // gone, or a kernel thread without a rollup
    }
  }
  return { total, anon, byName };
}

// The PSS of a process tree once it has settled: once `ready` holds, waits a warm-up, then samples
// once a second until the figure moves less than 1% over three samples (at most 60 s), and
// answers the median of five more.
export async function settle(root, ready = () => true, { warmupMs = 8000 } = {}) {
  for (let i = 0; i < 600 && !ready(); i++) await sleep(100);
  if (!ready()) throw new Error(`process ${root} never showed the page`);
  await sleep(warmupMs);
  const recent = [];
  for (let i = 0; i < 60; i++) {
    await sleep(1000);
    recent.push(pss(root).total);
    if (recent.length > 3) recent.shift();
    if (recent.length === 3 && Math.max(...recent) - Math.min(...recent) < 0.01 * Math.max(...recent)) break;
  }
  const samples = [];
  for (let i = 0; i < 5; i++) {
    samples.push(pss(root));
    await sleep(500);
  }
  samples.sort((a, b) => a.total - b.total);
  return samples[2];
}

// CPU time (user + system, all threads) of every process of the tree, in seconds, by pid, so
// that a process that ends between two samples is not counted as negative time.
export function cpuByPid(root) {
  const byPid = new Map();
  for (const pid of tree(root)) {
    try {
      const f = statFields(pid);
      byPid.set(pid, (Number(f[11]) + Number(f[12])) / TICKS);
    } catch {
      // gone
    }
  }
  return byPid;
}

// CPU seconds the tree spent between two samples of cpuByPid.
export function cpuBetween(before, after) {
  let total = 0;
  for (const [pid, seconds] of after) total += seconds - (before.get(pid) ?? 0);
  return total;
}

// CPU seconds of every thread of a process by thread name, numbered names taken together
// ("llvmpipe-3" counts as "llvmpipe"), the main thread as "main".
export function cpuByThread(pid) {
  const byName = new Map();
  let tids = [];
  try {
    tids = fs.readdirSync(`/proc/${pid}/task`);
  } catch {
    return byName;
  }
  for (const tid of tids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
      const comm = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const name = tid === String(pid) ? "main" : comm.replace(/[-:]?\d+$/, "");
      byName.set(name, (byName.get(name) ?? 0) + (Number(f[11]) + Number(f[12])) / TICKS);
    } catch {
      // the thread ended meanwhile
    }
  }
  return byName;
}

// Waits until the tree of `root` has been quiet for `seconds` in a row: in each half second
// it spent no more than its idle rate (`idle`, cores) and `margin` cores. Answers the time at which
// the quiet began (performance.now()), or throws after `timeoutMs`.
export async function untilQuiet(root, { idle = 0, margin = 0.03, seconds = 2, timeoutMs = 300_000 } = {}) {
  const stepMs = 500;
  const deadline = performance.now() + timeoutMs;
  let last = cpuByPid(root);
  let lastAt = performance.now();
  let quietSince = null;
  while (performance.now() < deadline) {
    await sleep(stepMs);
    const now = cpuByPid(root);
    const at = performance.now();
    const rate = cpuBetween(last, now) / ((at - lastAt) / 1000);
    if (rate <= idle + margin) quietSince ??= lastAt;
    else quietSince = null;
    last = now;
    lastAt = at;
    if (quietSince !== null && at - quietSince >= seconds * 1000) return quietSince;
  }
  throw new Error(`the process tree of ${root} was not quiet within ${timeoutMs / 1000} s`);
}

export function killTree(root) {
  for (const pid of tree(root).reverse()) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}

// The program's window class: its application identifier (WM_CLASS "Com.ostrel.pravik").
export const PROGRAM_WINDOW_CLASS = "^com\\.ostrel\\.pravik$";

// The largest visible window of a window class (a regular expression, any case) on this display,
// or null.
export async function largestWindow(windowClass) {
  const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--class", windowClass]).catch(() => ({ stdout: "" }));
  let best = null;
  for (const id of stdout.split(/\s+/).filter(Boolean)) {
    const geometry = await run("xdotool", ["getwindowgeometry", "--shell", id]).catch(() => null);
    if (!geometry) continue;
    const width = Number(/WIDTH=(\d+)/.exec(geometry.stdout)?.[1] ?? 0);
    const height = Number(/HEIGHT=(\d+)/.exec(geometry.stdout)?.[1] ?? 0);
    if (width * height > 100 * 100 && (!best || width * height > best.width * best.height)) best = { id, width, height };
  }
  return best;
}

// A window's picture as read from the display: its size and its pixels, 3 bytes (RGB) each, row
// after row.
export async function windowPicture(id) {
  const { stdout } = await run("import", ["-window", id, "-depth", "8", "ppm:-"], { encoding: "buffer", maxBuffer: 64 * MiB });
  // A binary PPM: "P6", width, height and the largest value, each followed by one blank.
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(stdout.subarray(0, 64).toString("latin1"));
  if (!header) throw new Error(`window ${id}: no picture`);
  const [head, width, height] = header;
  return { width: Number(width), height: Number(height), rgb: stdout.subarray(head.length) };
}

// The number of distinct colours (up to `cap`) in a window's picture, or with `middle` only in its
// middle: the centre third across and down, where a page shows and a browser's own tool bar
// does not.
export async function windowColours(id, { cap = 64, middle = false } = {}) {
  const { width, height, rgb } = await windowPicture(id);
  const [x0, x1, y0, y1] = middle
    ? [Math.floor(width / 3), Math.ceil((2 * width) / 3), Math.floor(height / 3), Math.ceil((2 * height) / 3)]
    : [0, width, 0, height];
  const colours = new Set();
  for (let y = y0; y < y1 && colours.size < cap; y++) {
    for (let x = x0 + (y % 7); x < x1 && colours.size < cap; x += 7) {
      const i = 3 * (y * width + x);
      colours.add((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    }
  }
  return colours.size;
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
