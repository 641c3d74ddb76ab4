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

// The tree's PSS in bytes, in all and by process name.
export function pss(root) {
  let total = 0;
  const byName = new Map();
  for (const pid of tree(root)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const bytes = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]) * 1024;
      const name = fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      total += bytes;
      byName.set(name, (byName.get(name) ?? 0) + bytes);
    } catch {
      // gone, or a kernel thread without a rollup
    }
  }
  return { total, byName };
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

// The number of distinct colours in a window's picture (up to `cap`).
export async function windowColours(id, cap = 64) {
  const { stdout } = await run("import", ["-window", id, "-depth", "8", "rgb:-"], { encoding: "buffer", maxBuffer: 64 * MiB });
  const colours = new Set();
  for (let i = 0; i + 2 < stdout.length && colours.size < cap; i += 3 * 7) {
    colours.add((stdout[i] << 16) | (stdout[i + 1] << 8) | stdout[i + 2]);
  }
  return colours.size;
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
