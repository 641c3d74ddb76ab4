// Start to first paint: the program against WebKitGTK's own MiniBrowser (the bare web view) and
// Debian's Chromium (`chromium --app`) showing the same built page from a loopback server, in
// turns, under the X server this runs in (Xvfb). First paint is the same for all and seen from
// outside: the time from the start of the process until the middle of its window shows the page's
// content, that is more than a few distinct colours (a window that has only mapped, or shows only
// its background, is one or two there; MiniBrowser's tool bar, which has many colours before its
// page paints, lies outside the middle). The window is read from the display every few tens of
// milliseconds (each read costs about that much), so figures are that coarse.
// Usage: node first_paint_bench.mjs <pravik> <dist dir> [rounds] [chromium] [minibrowser]
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { servePage } from "./page_server.mjs";
import { PROGRAM_WINDOW_CLASS, killTree, largestWindow, median, sleep, tree, windowColours } from "./proc_tree.mjs";

const [
  program,
  dist,
  roundsText = "5",
  chromium = "/usr/bin/chromium",
  minibrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
] = process.argv.slice(2);
if (!program || !dist) {
  console.error("usage: node first_paint_bench.mjs <pravik> <dist dir> [rounds] [chromium] [minibrowser]");
  process.exit(2);
}
const rounds = Number(roundsText);
// The page's splash (logo and text on the dark background) has many more.
const PAINTED_COLOURS = 8;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-first-paint-"));
const { server, origin } = await servePage(dist);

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
      if (window && (await windowColours(window.id, { middle: true }).catch(() => 0)) >= PAINTED_COLOURS) return performance.now() - t0;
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

const contenders = [
  { name: "pravik", label: "pravik", windowClass: PROGRAM_WINDOW_CLASS, file: program, args: () => [] },
  { name: "minibrowser", label: "MiniBrowser", windowClass: "^MiniBrowser$", file: minibrowser, args: () => [origin] },
  { name: "chromium", label: "chromium --app", windowClass: "^chromium", file: chromium, args: chromiumArgs },
];

try {
  const times = new Map(contenders.map((c) => [c.name, []]));
  // In turns, so that a busy moment of the machine falls on all alike; the first round of each
  // warms the file cache and is not counted.
  for (let round = 0; round <= rounds; round++) {
    for (const c of contenders) {
      const ms = await firstPaint(c.name, c.windowClass, c.file, c.args, round);
      if (round > 0) times.get(c.name).push(ms);
    }
  }
  const ms = (values) => `median ${median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;
  console.log(`start to first paint (the middle of the window), ${rounds} starts each in a fresh profile`);
  for (const c of contenders) console.log(`${c.label.padEnd(16)} ${ms(times.get(c.name))}`);
  const mine = median(times.get("pravik"));
  console.log(`ratio pravik / MiniBrowser: ${(mine / median(times.get("minibrowser"))).toFixed(2)}`);
  console.log(`ratio pravik / chromium: ${(mine / median(times.get("chromium"))).toFixed(2)}`);
} finally {
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
