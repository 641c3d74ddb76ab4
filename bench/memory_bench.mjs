// Memory of the whole program idle on its page against Debian's Chromium showing the same built
// page from a loopback server, side by side in one run, under the X server this runs in (Xvfb).
// The figure is the PSS of each process tree (every descendant process: WebKit's web and network
// processes, Chromium's renderer, GPU and utility processes), summed from /proc/<pid>/smaps_rollup.
// Usage: node memory_bench.mjs <pravik> <dist dir> [chromium]
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const [program, dist, chromium = "/usr/bin/chromium"] = process.argv.slice(2);
if (!program || !dist) {
  console.error("usage: node memory_bench.mjs <pravik> <dist dir> [chromium]");
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MiB = 1024 * 1024;

function children() {
  const byParent = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The command name may hold spaces and parentheses; the parent pid follows the last ")".
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return byParent;
}

function tree(root) {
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
function pss(root) {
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

const served = new Set();

function serve(folder) {
  const dir = path.resolve(folder);
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml",
    ".png": "image/png", ".woff2": "font/woff2", ".ttf": "font/ttf", ".json": "application/json" };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      file = path.join(dir, "index.html"); // the page routes in memory
    }
    served.add(path.relative(dir, file));
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Once `ready` holds, waits a warm-up, then samples once a second until the figure moves less than
// 1% over three samples (at most 60 s), and answers the median of five more.
async function settle(root, ready) {
  for (let i = 0; i < 600 && !ready(); i++) await sleep(100);
  if (!ready()) throw new Error(`process ${root} never showed the page`);
  await sleep(8000);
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

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-memory-"));
const server = await serve(dist);
const origin = `http://127.0.0.1:${server.address().port}/`;
const xdg = (name) => fs.mkdirSync(path.join(work, name), { recursive: true }) ?? path.join(work, name);
const env = {
  ...process.env,
  HOME: xdg("home"),
  XDG_DATA_HOME: xdg("data"),
  XDG_CACHE_HOME: xdg("cache"),
  XDG_CONFIG_HOME: xdg("config"),
};
const started = [];
const start = (file, args) => {
  const child = spawn(file, args, { env, stdio: ["ignore", "ignore", "ignore"] });
  started.push(child);
  return child;
};

try {
  const app = start(program, []);
  const browser = start(chromium, [
    `--app=${origin}`,
    `--user-data-dir=${xdg("chromium")}`,
    // The flags a machine without a network or a GPU needs (none of them is --headless).
    "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--password-store=basic",
  ]);
  // Chromium has the page once it fetched the page's script; the program once its web process runs.
  const script = fs.readdirSync(path.join(dist, "assets")).find((f) => f.endsWith(".js"));
  const [mine, theirs] = await Promise.all([
    settle(app.pid, () => pss(app.pid).byName.has("WebKitWebProces")),
    settle(browser.pid, () => served.has(path.join("assets", script))),
  ]);
  const mib = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;
  const line = (label, r) =>
    `${label.padEnd(16)} ${mib(r.total).padStart(10)}  (${[...r.byName].map(([n, b]) => `${n} ${mib(b)}`).join(", ")})`;
  console.log("memory, idle on the page (PSS of the whole process tree)");
  console.log(line("pravik", mine));
  console.log(line("chromium --app", theirs));
  console.log(`ratio pravik / chromium: ${(mine.total / theirs.total).toFixed(2)}`);
} finally {
  for (const child of started) {
    for (const pid of tree(child.pid).reverse()) {
      try { process.kill(pid, "SIGKILL"); } catch { /* already gone */ }
    }
  }
  server.close();
  await sleep(300);
  fs.rmSync(work, { recursive: true, force: true });
}
