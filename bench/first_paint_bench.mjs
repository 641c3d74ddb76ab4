// Start to first paint: the program against Debian's Chromium (`chromium --app`) showing the same
// built page from a loopback server, in turns, under the X server this runs in (Xvfb). First paint
// is the same for both and seen from outside: the time from the start of the process until its
// window shows the page's content, that is more than a few distinct colours (a window that has
// only mapped, or shows only its background, is one or two). The window is read from the display
// every few tens of milliseconds (each read costs about that much), so figures are that coarse.
// Usage: node first_paint_bench.mjs <pravik> <dist dir> [rounds] [chromium]
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { PROGRAM_WINDOW_CLASS, killTree, largestWindow, median, sleep, tree, windowColours } from "./proc_tree.mjs";

const [program, dist, roundsText = "5", chromium = "/usr/bin/chromium"] = process.argv.slice(2);
if (!program || !dist) {
  console.error("usage: node first_paint_bench.mjs <pravik> <dist dir> [rounds] [chromium]");
  process.exit(2);
}
const rounds = Number(roundsText);
// The page's splash (logo and text on the dark background) has many more.
const PAINTED_COLOURS = 8;

function serve(folder) {
  const dir = path.resolve(folder);
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) file = path.join(dir, "index.html");
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-first-paint-"));
const server = await serve(dist);
const origin = `http://127.0.0.1:${server.address().port}/`;

// One start in a fresh profile: milliseconds until the window shows the page.
async function firstPaint(name, windowClass, file, args, round) {
  const home = path.join(work, `${name}-${round}`);
  for (const sub of ["home", "data", "cache", "config"]) fs.mkdirSync(path.join(home, sub), { recursive: true });
  const env = {
    ...process.env,
    HOME: path.join(home, "home"),
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_CONFIG_HOME: path.join(home, "config"),
  };
  const t0 = performance.now();
  const child = spawn(file, args(home), { env, stdio: ["ignore", "ignore", "ignore"] });
  try {
    while (performance.now() - t0 < 60_000) {
      const window = await largestWindow(windowClass);
      if (window && (await windowColours(window.id).catch(() => 0)) >= PAINTED_COLOURS) return performance.now() - t0;
      await sleep(10);
    }
    throw new Error(`${name} showed nothing within 60 s`);
  } finally {
    killTree(child.pid);
    for (let i = 0; i < 50 && tree(child.pid).some((pid) => fs.existsSync(`/proc/${pid}`)); i++) await sleep(100);
  }
}

const chromiumArgs = (home) => [
  `--app=${origin}`,
  `--user-data-dir=${path.join(home, "profile")}`,
  "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
  "--disable-background-networking", "--disable-component-update", "--disable-sync", "--password-store=basic",
];

try {
  const mine = [];
  const theirs = [];
  // In turns, so that a busy moment of the machine falls on both alike; the first round of each
  // warms the file cache and is not counted.
  for (let round = 0; round <= rounds; round++) {
    const a = await firstPaint("pravik", PROGRAM_WINDOW_CLASS, program, () => [], round);
    const b = await firstPaint("chromium", "^chromium", chromium, chromiumArgs, round);
    if (round > 0) {
      mine.push(a);
      theirs.push(b);
    }
  }
  const ms = (values) => `median ${median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;
  console.log(`start to first paint, ${rounds} starts each in a fresh profile`);
  console.log(`pravik           ${ms(mine)}`);
  console.log(`chromium --app   ${ms(theirs)}`);
  console.log(`ratio pravik / chromium: ${(median(mine) / median(theirs)).toFixed(2)}`);
} finally {
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
