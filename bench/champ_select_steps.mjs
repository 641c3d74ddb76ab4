// Where the CPU of the scripted champion select goes, step by step: for each step of the sandbox's
// draft, the web process's CPU by thread, and what moved on the page meanwhile (the running
// animations and transitions, by what they animate and where, visible or not), sampled in the page
// every 100 ms, so a figure is how long it ran, to 100 ms. After each champion select, its whole
// cost: the web process by thread, the web process in all (with threads that ended meanwhile, such
// as the script engine's compilers) and the program's whole tree, so that the first champion
// select after the start can be set against the later ones. Not part of `make bench`: a tool for
// finding what makes frames.
// Run it under xvfb-run and in a process namespace of its own.
// Usage: node champ_select_steps.mjs <pravik> [step ms] [rounds]
import fs from "node:fs";
import path from "node:path";
import { startWindowHarness } from "../web/tests/window/harness.mjs";
import { saveCurrentAccount } from "./program_fakes.mjs";
import { cpuBetween, cpuByPid, cpuByThread, sleep, tree } from "./proc_tree.mjs";

const [programArg, stepText = "2500", roundsText = "2"] = process.argv.slice(2);
const program = path.resolve(programArg);
const STEP_MS = Number(stepText);
const ROUNDS = Number(roundsText);
// What each thread spent between two samples of cpuByThread, more than `least` seconds, largest first.
const spentByThread = (before, after, least) =>
  [...after].map(([n, v]) => [n, v - (before.get(n) ?? 0)]).filter(([, v]) => v > least).sort((a, b) => b[1] - a[1]);
const comm = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
};

const h = await startWindowHarness({
  fakes: ["league", "static", "stats", "proxy"],
  fakeOptions: { league: { maxSeconds: 1800 }, static: { maxSeconds: 1800 }, stats: { maxSeconds: 1800 }, proxy: { maxSeconds: 1800 } },
  program,
  prepare: async (fakes, { appData }) => {
    saveCurrentAccount(appData, { ...fakes.proxy.players[0], profileIconId: 29, summonerLevel: 1 });
  },
});
try {
  await h.session.waitFor(() => document.querySelectorAll("[data-slot=match-row]").length >= 10, { what: "the profile's matches" });
  await sleep(5000);
  const web = tree(h.programPid).find((pid) => comm(pid).startsWith("WebKitWebProces"));
  const league = h.fakes.league.control;
  // In the page, every 100 ms: what runs, and whether its element is visible at all.
  await h.session.execute(() => {
    window.__moving = {};
    setInterval(() => {
      for (const a of document.getAnimations()) {
        if (a.playState !== "running") continue;
        const el = a.effect?.target;
        const what = a.transitionProperty ?? a.animationName ?? "script";
        const slot = el?.closest?.("[data-slot],[aria-label]");
        const where = slot ? slot.getAttribute("data-slot") ?? slot.getAttribute("aria-label") : "?";
        const seen = el?.checkVisibility?.({ checkOpacity: true, checkVisibilityCSS: true }) ? "" : " (invisible)";
        const key = `${what}@${el?.tagName?.toLowerCase()} in ${where}${seen}`;
        window.__moving[key] = (window.__moving[key] ?? 0) + 100;
      }
    }, 100);
  });
  let last = cpuByThread(web);
  let seen = {};
  const look = async () => {
    const moving = await h.session.execute(() => {
      const out = window.__moving;
      window.__moving = {};
      return out;
    }).catch(() => ({}));
    for (const [k, v] of Object.entries(moving)) seen[k] = (seen[k] ?? 0) + v;
  };
  const report = async (label) => {
    await look();
    const now = cpuByThread(web);
    const parts = spentByThread(last, now, 0.005);
    const total = parts.reduce((s, [, v]) => s + v, 0);
    last = now;
    const counts = seen;
    seen = {};
    console.log(`${label} web ${(total * 1000).toFixed(0)} ms [${parts.map(([n, v]) => `${n} ${(v * 1000).toFixed(0)}`).join(", ")}] moving: ${Object.entries(counts).map(([k, v]) => `${k} ${v} ms`).join(" ")}`);
  };
  await report("idle-before");
  await sleep(STEP_MS);
  await report("idle 2.5s");
  for (let round = 1; round <= ROUNDS; round++) {
    const [threadsBefore, treeBefore, since] = [cpuByThread(web), cpuByPid(h.programPid), performance.now()];
    await league.scenario({ name: "draft", stepMs: STEP_MS, loop: false });
    let lastStep = 0;
    for (;;) {
      await sleep(STEP_MS / 5);
      await look();
      const status = await league.request("GET", "/scenario");
      if (status.step !== lastStep || status.done) {
        await report(`round ${round} step ${lastStep} (${status.phase})`);
        lastStep = status.step;
      }
      if (status.done || !status.running) break;
    }
    await sleep(STEP_MS);
    await report(`round ${round} after`);
    const seconds = (performance.now() - since) / 1000;
    const treeAfter = cpuByPid(h.programPid);
    const threads = spentByThread(threadsBefore, cpuByThread(web), 0.01);
    const share = (cpu) => `${cpu.toFixed(2)} s (${((cpu / seconds) * 100).toFixed(1)} % of one core)`;
    console.log(
      `round ${round}, ${seconds.toFixed(0)} s: the tree ${share(cpuBetween(treeBefore, treeAfter))}; ` +
        `the web process ${share((treeAfter.get(web) ?? 0) - (treeBefore.get(web) ?? 0))}: ` +
        threads.map(([n, v]) => `${n} ${v.toFixed(2)}`).join(", "),
    );
  }
} finally {
  await h.stop();
}
