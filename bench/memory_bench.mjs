// Memory of the whole program against WebKitGTK's own MiniBrowser (the bare web view) and Debian's
// Chromium, both showing the same built page from a loopback server, side by side in one run under
// the X server this runs in (Xvfb): all three idle on the home view (no League client yet), then
// the program during a live champion select against the fake League Client (the player hovering a
// champion whose build the view loads from the fake statistics service, the phase timer ticking).
// Meanwhile the two browsers are measured again on the home view and, with a page-test bundle
// (web: vite build --mode page-test), started again on its champion-select page: the same view
// of the page's own code in a ranked draft where the player hovers the same champion, its commands
// answered by the page tests' fake bridge and fixtures (other figures, fewer matchups, no title or
// navigation bar, no ticking timer), as the browsers have no native side to show champion select.
// The figure is the PSS of each process tree (every descendant process: WebKit's web and network
// processes, Chromium's renderer, GPU and utility processes), summed from
// /proc/<pid>/smaps_rollup, with its anonymous part. The three run at once, so a page of a library
// that the program and MiniBrowser both map counts half to each, as it does between any two
// programs of a desktop.
// Usage: node memory_bench.mjs <pravik> <dist dir> [page-test dir] [chromium] [minibrowser]
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pageScript, servePage } from "./page_server.mjs";
import { champSelectSession, programSubscribed, requested, startServices } from "./program_fakes.mjs";
import { MiB, killTree, pss, settle, sleep } from "./proc_tree.mjs";

const [
  program,
  dist,
  pageTest,
  chromium = "/usr/bin/chromium",
  minibrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
] = process.argv.slice(2);
if (!program || !dist) {
  console.error("usage: node memory_bench.mjs <pravik> <dist dir> [page-test dir] [chromium] [minibrowser]");
  process.exit(2);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-memory-"));
const forChromium = await servePage(dist);
const forMiniBrowser = await servePage(dist);
const servers = [forChromium.server, forMiniBrowser.server];
let ticking = false;
const xdg = (name) => fs.mkdirSync(path.join(work, name), { recursive: true }) ?? path.join(work, name);
const env = {
  ...process.env,
  HOME: xdg("home"),
  XDG_DATA_HOME: xdg("data"),
  XDG_CACHE_HOME: xdg("cache"),
  XDG_CONFIG_HOME: xdg("config"),
};
const started = [];
const services = await startServices(work);
const start = (file, args, more = {}) => {
  const child = spawn(file, args, { env: { ...env, ...more }, stdio: ["ignore", "ignore", "ignore"] });
  started.push(child);
  return child;
};

try {
  const app = start(program, [], services.env);
  const startMiniBrowser = (url) => start(minibrowser, [url]);
  const startChromium = (url, profile) =>
    start(chromium, [
      `--app=${url}`,
      `--user-data-dir=${xdg(profile)}`,
      // The flags a machine without a network or a GPU needs (none of them is --headless).
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--password-store=basic",
    ]);
  const bare = startMiniBrowser(forMiniBrowser.origin);
  const browser = startChromium(forChromium.origin, "chromium");
  // A browser has the page once it fetched the page's script; the program once its web process runs.
  const script = pageScript(dist);
  const [mine, bareIdle, theirs] = await Promise.all([
    settle(app.pid, () => pss(app.pid).byName.has("WebKitWebProces")),
    settle(bare.pid, () => forMiniBrowser.served.has(script)),
    settle(browser.pid, () => forChromium.served.has(script)),
  ]);
  const mib = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;
  const line = (label, r) =>
    `${label.padEnd(16)} ${mib(r.total).padStart(10)}  (anonymous ${mib(r.anon)}; ${[...r.byName].map(([n, b]) => `${n} ${mib(b)}`).join(", ")})`;
  const ratios = (label, r, bareNow, theirsNow) => {
    console.log(`ratio ${label} / MiniBrowser: ${(r.total / bareNow.total).toFixed(2)} (anonymous ${(r.anon / bareNow.anon).toFixed(2)})`);
    console.log(`ratio ${label} / chromium: ${(r.total / theirsNow.total).toFixed(2)} (anonymous ${(r.anon / theirsNow.anon).toFixed(2)})`);
  };
  console.log("memory, idle on the page (PSS of the whole process tree)");
  console.log(line("pravik", mine));
  console.log(line("MiniBrowser", bareIdle));
  console.log(line("chromium --app", theirs));
  ratios("pravik", mine, bareIdle, theirs);

  // The live champion select: the program finds the fake client, the page takes the client's
  // account and opens its profile, then the player hovers Ahri. A champion select that begins
  // while the page still opens the profile can end on the profile, so it waits for that first; and
  // only the champion-select view asks for the hovered champion's page.
  const league = await services.startLeague();
  await programSubscribed(league);
  await requested(league, "/lol-summoner/v1/current-summoner", "asked the client for its account");
  await sleep(3000);
  await league.control.setState({ phase: "ChampSelect", queueId: 420, session: champSelectSession(103) });
  await requested(services.stats, "/champion/ahri", "showed the champion-select view");
  ticking = true;
  const timer = (async () => {
    const session = champSelectSession(103);
    for (let n = 0; ticking; n++) {
      session.timer = { ...session.timer, adjustedTimeLeftInPhase: 30000 - (n % 30) * 1000, internalNowInEpochMs: Date.now() };
      await league.control.event("/lol-champ-select/v1/session", session, "Update").catch(() => {});
      await sleep(1000);
    }
  })();
  const [live, bareLater, theirsLater] = await Promise.all([
    settle(app.pid, () => true),
    settle(bare.pid, () => true),
    settle(browser.pid, () => true),
  ]);
  console.log("memory, during a live champion select (the build of the hovered champion shown), the browsers idle");
  console.log(line("pravik", live));
  console.log(line("MiniBrowser", bareLater));
  console.log(line("chromium --app", theirsLater));
  ratios("pravik in champion select", live, bareLater, theirsLater);

  if (pageTest) {
    killTree(bare.pid);
    killTree(browser.pid);
    const page = "tests/page/pages/champ-select.html";
    const entry = /<script type="module"[^>]* src="\/([^"]+)"/.exec(fs.readFileSync(path.join(pageTest, page), "utf8"))[1];
    const snapshot = {
      phase: "ChampSelect", queueId: 420, gameMode: "CLASSIC", localCellId: 2, championId: 103,
      championPickIntent: 103, canHoverChampion: true, pickLockedIn: false, assignedPosition: "middle",
      spell1Id: 4, spell2Id: 14, enemyPicks: [], allyPicks: [], bannedChampionIds: [], myTeamBans: [],
      theirTeamBans: [], unavailableChampionIds: [], pickableChampionIds: null,
    };
    const scenario = `<script>window.__PRAVIK_SCENARIO__ = ${JSON.stringify({ answers: { lcu_get_champ_select_snapshot: { value: snapshot } } })};</script>`;
    const [viewForMiniBrowser, viewForChromium] = await Promise.all([servePage(pageTest, scenario), servePage(pageTest, scenario)]);
    servers.push(viewForMiniBrowser.server, viewForChromium.server);
    const bareView = startMiniBrowser(viewForMiniBrowser.origin + page);
    const browserView = startChromium(viewForChromium.origin + page, "chromium-view");
    const [liveAgain, bareOnView, theirsOnView] = await Promise.all([
      settle(app.pid, () => true),
      settle(bareView.pid, () => viewForMiniBrowser.served.has(entry)),
      settle(browserView.pid, () => viewForChromium.served.has(entry)),
    ]);
    console.log("memory, during a live champion select, the browsers on the champion-select page of the page-test bundle");
    console.log(line("pravik", liveAgain));
    console.log(line("MiniBrowser", bareOnView));
    console.log(line("chromium --app", theirsOnView));
    ratios("pravik in champion select", liveAgain, bareOnView, theirsOnView);
  }
  ticking = false;
  await timer;
} finally {
  ticking = false;
  for (const child of started) killTree(child.pid);
  await services.stop();
  for (const server of servers) server.close();
  await sleep(300);
  fs.rmSync(work, { recursive: true, force: true });
}
