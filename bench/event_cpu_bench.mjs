// CPU time per champion-select event of the whole program (its process tree: the native process,
// WebKit's web process rendering the champion-select view, the network process), counted from the
// first event until the tree is quiet again (what the web process still has queued is part of
// the cost), its idle rate over the same time taken off.
//
// - Lone changes, as a player makes them: the hovered champion alternates between two whose builds
//   are loaded, one change every 1.5 s. Beside them, in the same run and the same web view, the
//   floor: the same document frozen (the page's nodes cloned away from React), every backdrop blur,
//   transition and animation off, and the same change made to it by a plain DOM patch that
//   touches only the nodes that differ. The two take turns, round by round.
// - Bursts: changes 20 ms apart, and events in which only the phase timer moves, 5 ms apart,
//   against a Node.js client of the same fake League Client (lcu_ws_node_client.mjs: `ws` and
//   JSON.parse of the same events), both connected at once and fed the same stream.
// - Paused in champion select: the whole tree's CPU while the client sends nothing.
// The program runs under WebKitWebDriver (the floor needs a script in the page); run this in a
// process namespace of its own, so that the program finds this run's fake League Client.
// Usage: node event_cpu_bench.mjs <pravik> [lone changes per round] [rounds] [burst events]
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";
import { startWindowHarness } from "../web/tests/window/harness.mjs";
import { champSelectSession, programSubscribed, requested } from "./program_fakes.mjs";
import { cpuBetween, cpuByPid, cpuByThread, killTree, median, sleep, untilQuiet } from "./proc_tree.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [programArg, loneText = "8", roundsText = "3", burstText = "300"] = process.argv.slice(2);
if (!programArg) {
  console.error("usage: node event_cpu_bench.mjs <pravik> [lone changes per round] [rounds] [burst events]");
  process.exit(2);
}
const program = path.resolve(programArg);
const LONE = Number(loneText);
const ROUNDS = Number(roundsText);
const BURST = Number(burstText);
const LONE_INTERVAL_MS = 1500;
const BURST_INTERVAL_MS = { changes: 20, timer: 5 };
const SESSION_URI = "/lol-champ-select/v1/session";
// Three of the account sync's 15 s rounds (the client's summoner and platform id asked again):
// over 20 s a window held one or two of them, and the rate came out 0.6 % or 1.1 %.
const PAUSED_SECONDS = 45;

const processName = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "ended";
  }
};
const childrenOf = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
};

// The page side of the floor. `capture` keeps a copy of the document's body as it is; `freeze`
// shows a copy of the first capture in place of the page's own body (React keeps the detached
// original) with blur and motion off; `run` changes the shown copy into the other capture and
// back, every `ms`; `thaw` puts the page's own body back.
const FLOOR_SCRIPT = `
const floor = (window.__benchFloor ??= { captures: [] });
const morph = (from, to) => {
  for (const { name } of [...from.attributes]) if (!to.hasAttribute(name)) from.removeAttribute(name);
  for (const { name, value } of [...to.attributes]) if (from.getAttribute(name) !== value) from.setAttribute(name, value);
  const before = [...from.childNodes];
  const after = [...to.childNodes];
  after.forEach((want, i) => {
    const have = before[i];
    if (!have) from.appendChild(want.cloneNode(true));
    else if (have.nodeType !== want.nodeType || have.nodeName !== want.nodeName) from.replaceChild(want.cloneNode(true), have);
    else if (have.nodeType === Node.ELEMENT_NODE) morph(have, want);
    else if (have.nodeValue !== want.nodeValue) have.nodeValue = want.nodeValue;
  });
  for (let i = before.length - 1; i >= after.length; i--) from.removeChild(before[i]);
};
const [action, count, ms] = arguments;
if (action === "capture") floor.captures.push(document.body.cloneNode(true));
if (action === "freeze") {
  floor.live = document.body;
  floor.style = document.createElement("style");
  floor.style.textContent = "*, *::before, *::after { backdrop-filter: none !important; -webkit-backdrop-filter: none !important; transition: none !important; animation: none !important; }";
  document.head.append(floor.style);
  floor.shown = floor.captures[0].cloneNode(true);
  document.documentElement.replaceChild(floor.shown, floor.live);
}
if (action === "run") {
  let n = 0;
  const step = () => {
    morph(floor.shown, floor.captures[(n + 1) % 2]);
    if (++n >= count) clearInterval(floor.timer);
  };
  step();
  if (n < count) floor.timer = setInterval(step, ms);
}
if (action === "thaw") {
  document.documentElement.replaceChild(floor.live, floor.shown);
  floor.style.remove();
}
return floor.captures.length;
`;

function startNodeClient(league, caFile) {
  const child = spawn(process.execPath, [path.join(here, "lcu_ws_node_client.mjs"), String(league.port), league.token, caFile], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = readline.createInterface({ input: child.stdout });
  const next = () => new Promise((resolve) => lines.once("line", resolve));
  return { child, ready: next(), stats: async () => (child.stdin.write("stats\n"), JSON.parse(await next())) };
}

const harness = await startWindowHarness({
  fakes: ["league", "static", "stats"],
  fakeOptions: { league: { maxSeconds: 3600 }, static: { maxSeconds: 3600 }, stats: { maxSeconds: 3600 } },
  program,
});
let node = null;
try {
  const { session, fakes } = harness;
  const league = fakes.league;
  let app = 0;
  for (let i = 0; i < 100 && !app; i++) {
    app = childrenOf(harness.driverPid).find((pid) => processName(pid) === "pravik") ?? 0;
    if (!app) await sleep(100);
  }
  if (!app) throw new Error("the program is not the driver's child");
  const webProcess = () => childrenOf(app).find((pid) => processName(pid).startsWith("WebKitWebProces"));
  await programSubscribed(league);
  node = startNodeClient(league, harness.pki.lcuCaFile);
  await node.ready;

  // A lone change is the client's session with another hovered champion, kept as the client's
  // state: the automatic import that follows it (rune page and spells, whose change the client
  // sends again as a session event) shows the same hover, as a real client's would.
  const hover = async (championId) => {
    const { session: current } = await league.control.state();
    current.myTeam.find((m) => m.cellId === current.localPlayerCellId).championPickIntent = championId;
    await league.control.setState({ session: current });
  };
  const AHRI = 103;
  const ANNIE = 1;
  const hovers = async (count) => {
    for (let i = 0; i < count; i++) {
      if (i > 0) await sleep(LONE_INTERVAL_MS);
      await hover(i % 2 === 0 ? ANNIE : AHRI);
    }
  };

  // Both champions' builds loaded once, then the first one shown again. Only the champion-select
  // view asks for the hovered champion's page: a figure of another view would not be this one.
  await league.control.setState({ phase: "ChampSelect", queueId: 420, session: champSelectSession(AHRI) });
  await requested(fakes.stats, "/champion/ahri", "showed the champion-select view");
  await untilQuiet(app, { timeoutMs: 600_000 });
  await hover(ANNIE);
  await requested(fakes.stats, "/champion/annie", "showed the hovered champion's build");
  await untilQuiet(app, { timeoutMs: 600_000 });
  await session.execute(FLOOR_SCRIPT, "capture");
  await hover(AHRI);
  await untilQuiet(app, { timeoutMs: 600_000 });
  await session.execute(FLOOR_SCRIPT, "capture");
  const differing = await session.execute(() => {
    const [a, b] = window.__benchFloor.captures;
    return a.innerHTML !== b.innerHTML;
  });
  if (!differing) throw new Error("the two hovered champions showed the same page");

  const rate = async (seconds) => {
    const before = cpuByPid(app);
    await sleep(seconds * 1000);
    return cpuBetween(before, cpuByPid(app)) / seconds;
  };
  const paused = await rate(PAUSED_SECONDS);
  console.log(`CPU per champion-select event, whole process tree, counted until it is quiet again; ${ROUNDS} rounds`);
  console.log(`paused in champion select (no event for ${PAUSED_SECONDS} s): ${(paused * 100).toFixed(2)} % of one core (taken off below)`);

  // The cost of `send()`'s events: CPU of the tree from the first event until quiet, less the
  // idle rate, per event; with the web process's threads apart.
  const measure = async (events, send, idle) => {
    const web = webProcess();
    const before = cpuByPid(app);
    const threadsBefore = cpuByThread(web);
    const t0 = performance.now();
    await send();
    const quietAt = await untilQuiet(app, { idle });
    const seconds = (quietAt - t0) / 1000;
    const after = cpuByPid(app);
    const byProcess = new Map();
    for (const [pid, spent] of after) {
      const name = processName(pid);
      byProcess.set(name, (byProcess.get(name) ?? 0) + (spent - (before.get(pid) ?? 0)) / events);
    }
    const threads = new Map();
    for (const [name, spent] of cpuByThread(web)) threads.set(name, (spent - (threadsBefore.get(name) ?? 0)) / events);
    return { perEvent: Math.max(0, cpuBetween(before, after) - idle * seconds) / events, seconds, byProcess, threads };
  };

  // Lone changes and the floor, taking turns.
  await session.execute(FLOOR_SCRIPT, "freeze");
  await untilQuiet(app);
  const frozen = await rate(10);
  await session.execute(FLOOR_SCRIPT, "thaw");
  await untilQuiet(app);
  const lone = { program: [], floor: [], programThreads: new Map(), floorThreads: new Map(), byProcess: new Map() };
  const add = (into, from) => {
    for (const [name, value] of from) into.set(name, (into.get(name) ?? 0) + value / ROUNDS);
  };
  for (let round = 0; round < ROUNDS; round++) {
    const mine = await measure(LONE, () => hovers(LONE), paused);
    lone.program.push(mine.perEvent);
    add(lone.programThreads, mine.threads);
    add(lone.byProcess, mine.byProcess);
    await session.execute(FLOOR_SCRIPT, "freeze");
    await untilQuiet(app);
    const floor = await measure(
      LONE,
      async () => {
        await session.execute(FLOOR_SCRIPT, "run", LONE, LONE_INTERVAL_MS);
        await sleep(LONE * LONE_INTERVAL_MS);
      },
      frozen,
    );
    lone.floor.push(floor.perEvent);
    add(lone.floorThreads, floor.threads);
    await session.execute(FLOOR_SCRIPT, "thaw");
    await untilQuiet(app);
    console.log(`round ${round + 1}: a lone change ${(mine.perEvent * 1000).toFixed(0)} ms (quiet after ${mine.seconds.toFixed(1)} s), the floor ${(floor.perEvent * 1000).toFixed(0)} ms`);
  }
  const ms = (values) => `${(median(values) * 1000).toFixed(0)} ms (${(Math.min(...values) * 1000).toFixed(0)}–${(Math.max(...values) * 1000).toFixed(0)})`;
  const ratios = lone.program.map((value, i) => value / lone.floor[i]);
  const list = (map, unit = 1000, digits = 0) =>
    [...map].sort((a, b) => b[1] - a[1]).filter(([, v]) => v * unit >= 0.5).slice(0, 8).map(([n, v]) => `${n} ${(v * unit).toFixed(digits)}`).join(", ");
  console.log(`the hovered champion changes alone (one every ${LONE_INTERVAL_MS} ms): pravik ${ms(lone.program)}, the floor page ${ms(lone.floor)}, ratio pravik / floor ${median(ratios).toFixed(2)} (rounds ${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`);
  console.log(`  by process (ms per change): ${list(lone.byProcess)}`);
  console.log(`  the web process by thread (ms per change): pravik ${list(lone.programThreads)}; the floor ${list(lone.floorThreads)}`);
  console.log(`  the frozen page idles at ${(frozen * 100).toFixed(2)} % of one core`);

  // Bursts against the Node.js client.
  const nodeIdle = await (async () => {
    const before = cpuByPid(node.child.pid);
    await sleep(5000);
    return cpuBetween(before, cpuByPid(node.child.pid)) / 5;
  })();
  // The client's session as it stands (the spells the import set), with one or the other hover.
  const { session: base } = await league.control.state();
  const hovering = (championId) => {
    const copy = structuredClone(base);
    copy.myTeam.find((m) => m.cellId === copy.localPlayerCellId).championPickIntent = championId;
    return copy;
  };
  const timerOnly = Array.from({ length: 30 }, (_, n) => ({
    ...base,
    timer: { ...base.timer, adjustedTimeLeftInPhase: 30000 - n * 1000, internalNowInEpochMs: 1732000000000 + n * 1000 },
  }));
  const kinds = [
    { name: "the hovered champion changes", datas: [hovering(ANNIE), hovering(AHRI)], intervalMs: BURST_INTERVAL_MS.changes },
    { name: "only the phase timer moves", datas: timerOnly, intervalMs: BURST_INTERVAL_MS.timer },
  ];
  for (const kind of kinds) {
    const mine = [];
    const theirs = [];
    const byProcess = new Map();
    for (let round = 0; round < ROUNDS; round++) {
      const nodeBefore = cpuByPid(node.child.pid);
      const seenBefore = (await node.stats()).events;
      const t0 = performance.now();
      const result = await measure(BURST, async () => {
        await league.control.eventStream(SESSION_URI, kind.datas, BURST, kind.intervalMs);
        for (let i = 0; i < 100 && (await node.stats()).events - seenBefore < BURST; i++) await sleep(100);
      }, paused);
      const seconds = (performance.now() - t0) / 1000;
      const nodeCost = Math.max(0, cpuBetween(nodeBefore, cpuByPid(node.child.pid)) - nodeIdle * seconds) / BURST;
      mine.push(result.perEvent * 1e6);
      theirs.push(nodeCost * 1e6);
      add(byProcess, result.byProcess);
      // The client's own state (the first champion hovered) is shown again.
      await hover(AHRI);
      await untilQuiet(app);
    }
    const us = (values) => `${median(values).toFixed(0)} µs (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;
    const ratio = mine.map((value, i) => value / theirs[i]);
    console.log(`${kind.name} (${BURST} events, one every ${kind.intervalMs} ms): pravik ${us(mine)}, node client ${us(theirs)}, ratio pravik / node ${median(ratio).toFixed(1)}`);
    console.log(`  by process (µs per event): ${list(byProcess, 1e6)}`);
  }
} finally {
  if (node) killTree(node.child.pid);
  await harness.stop();
}
