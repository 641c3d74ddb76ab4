// Where the CPU of the scripted champion select goes, step by step: for each step of the sandbox's
// draft, the web process's CPU by thread, and what moved on the page meanwhile (the running
// animations and transitions, by what they animate and where, visible or not), sampled in the page
// every 100 ms, so a figure is how long it ran, to 100 ms. Not part of `make bench`: a tool for
// finding what makes frames.
// Run it under xvfb-run and in a process namespace of its own.
// Usage: node champ_select_steps.mjs <pravik> [step ms]
import fs from "node:fs";
import path from "node:path";
import { startWindowHarness } from "../web/tests/window/harness.mjs";
import { saveCurrentAccount } from "./program_fakes.mjs";
import { cpuByThread, sleep, tree } from "./proc_tree.mjs";

const [programArg, stepText = "2500"] = process.argv.slice(2);
const program = path.resolve(programArg);
const STEP_MS = Number(stepText);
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
    const parts = [...now].map(([n, v]) => [n, v - (last.get(n) ?? 0)]).filter(([, v]) => v > 0.005).sort((a, b) => b[1] - a[1]);
    const total = parts.reduce((s, [, v]) => s + v, 0);
    last = now;
    const counts = seen;
    seen = {};
    console.log(`${label} web ${(total * 1000).toFixed(0)} ms [${parts.map(([n, v]) => `${n} ${(v * 1000).toFixed(0)}`).join(", ")}] moving: ${Object.entries(counts).map(([k, v]) => `${k} ${v} ms`).join(" ")}`);
  };
  await report("idle-before");
  await sleep(STEP_MS);
  await report("idle 2.5s");
  await league.scenario({ name: "draft", stepMs: STEP_MS, loop: false });
  let lastStep = 0;
  for (;;) {
    await sleep(STEP_MS / 5);
    await look();
    const status = await league.request("GET", "/scenario");
    if (status.step !== lastStep || status.done) {
      await report(`step ${lastStep} (${status.phase})`);
      lastStep = status.step;
    }
    if (status.done || !status.running) break;
  }
  await sleep(STEP_MS);
  await report("after");
} finally {
  await h.stop();
}
