// Pictures of every view of the program as the player sees it, at rest and scrolled (content
// under the navigation bar), with a tooltip, a menu and a popover open over the page, taken from
// the X display once the program is quiet; and their comparison, to tell whether two builds look
// the same (compare two runs of one build for the spread that is no difference).
// Usage: node view_pictures.mjs <pravik> <dir>
//        node view_pictures.mjs --compare <dir a> <dir b> [dir for difference pictures]
// Run it under xvfb-run and in a process namespace of its own (unshare --pid --fork --mount-proc),
// so that the program finds this run's fake League Client.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { startWindowHarness } from "../web/tests/window/harness.mjs";
import { champSelectSession, saveCurrentAccount } from "./program_fakes.mjs";
import { PROGRAM_WINDOW_CLASS, largestWindow, sleep, untilQuiet } from "./proc_tree.mjs";

const run = promisify(execFile);
const args = process.argv.slice(2);

// The pixels of a PNG picture, 3 bytes (RGB) each.
async function pixels(file) {
  const { stdout } = await run("stream", ["-map", "rgb", "-storage-type", "char", file, "-"], { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 });
  const { stdout: size } = await run("identify", ["-format", "%w %h", file]);
  const [width, height] = size.split(" ").map(Number);
  return { width, height, rgb: stdout };
}

async function compare(dirA, dirB, out) {
  const names = fs.readdirSync(dirA).filter((name) => name.endsWith(".png")).sort();
  if (out) fs.mkdirSync(out, { recursive: true });
  let worst = { pixels: 0, max: 0 };
  for (const name of names) {
    const fileB = path.join(dirB, name);
    if (!fs.existsSync(fileB)) {
      console.log(`${name}: missing in ${dirB}`);
      continue;
    }
    const [a, b] = await Promise.all([pixels(path.join(dirA, name)), pixels(fileB)]);
    if (a.width !== b.width || a.height !== b.height) {
      console.log(`${name}: ${a.width}x${a.height} against ${b.width}x${b.height}`);
      continue;
    }
    let differing = 0;
    let max = 0;
    let squares = 0;
    const box = { x0: Infinity, y0: Infinity, x1: -1, y1: -1 };
    const mask = out ? Buffer.alloc(a.rgb.length) : null;
    for (let i = 0, p = 0; i < a.rgb.length; i += 3, p++) {
      const d = Math.max(Math.abs(a.rgb[i] - b.rgb[i]), Math.abs(a.rgb[i + 1] - b.rgb[i + 1]), Math.abs(a.rgb[i + 2] - b.rgb[i + 2]));
      for (let c = 0; c < 3; c++) squares += (a.rgb[i + c] - b.rgb[i + c]) ** 2;
      if (d === 0) continue;
      differing += 1;
      max = Math.max(max, d);
      const x = p % a.width;
      const y = Math.floor(p / a.width);
      Object.assign(box, { x0: Math.min(box.x0, x), y0: Math.min(box.y0, y), x1: Math.max(box.x1, x), y1: Math.max(box.y1, y) });
      if (mask) mask.fill(255, i, i + 3);
    }
    const rmse = Math.sqrt(squares / a.rgb.length) / 255;
    const where = differing ? `, within x ${box.x0}–${box.x1}, y ${box.y0}–${box.y1}` : "";
    console.log(`${name}: ${differing} of ${a.width * a.height} pixels differ, by at most ${max}/255 (RMSE ${(rmse * 100).toFixed(3)} %)${where}`);
    worst = { pixels: Math.max(worst.pixels, differing), max: Math.max(worst.max, max) };
    if (mask && differing) {
      await new Promise((resolve, reject) => {
        const child = execFile("convert", ["-size", `${a.width}x${a.height}`, "-depth", "8", "rgb:-", path.join(out, name)], (error) => (error ? reject(error) : resolve()));
        child.stdin.end(mask);
      });
    }
  }
  console.log(`worst picture: ${worst.pixels} pixels differ, by at most ${worst.max}/255`);
}

async function shoot(program, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const long = { league: { maxSeconds: 1800 }, static: { maxSeconds: 1800 }, stats: { maxSeconds: 1800 }, proxy: { maxSeconds: 1800 } };
  const processName = (pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
    } catch {
      return "";
    }
  };
  const programOf = (h) =>
    fs.readFileSync(`/proc/${h.driverPid}/task/${h.driverPid}/children`, "utf8").trim().split(/\s+/).map(Number).find((pid) => processName(pid) === "pravik");

  // One picture of the window once the program has settled, the pointer resting on the page's
  // background; `name` is the file's name.
  const picture = async (h, name) => {
    const window = await largestWindow(PROGRAM_WINDOW_CLASS);
    if (!window) throw new Error("no visible window");
    await h.session.waitFor(() => [...document.images].every((img) => img.complete) && document.getAnimations().length === 0, {
      what: `${name}: images loaded and nothing moving`,
    });
    await untilQuiet(programOf(h), { seconds: 3 });
    await run("import", ["-window", window.id, path.join(dir, `${name}.png`)]);
    console.log(`${name}: ${window.width}x${window.height}`);
  };
  const element = async (h, selector) => {
    const found = await h.session.wd("POST", `/session/${h.session.id}/element`, { using: "css selector", value: selector });
    return found;
  };
  const click = async (h, selector) => {
    await h.session.waitFor((s) => document.querySelector(s) !== null, { what: selector, args: [selector] });
    const found = await element(h, selector);
    await h.session.wd("POST", `/session/${h.session.id}/element/${Object.values(found)[0]}/click`, {});
  };
  const pointer = (h, origin, x, y) =>
    h.session.wd("POST", `/session/${h.session.id}/actions`, {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", duration: 0, origin, x, y }] }],
    });
  // The pointer on the window's bare background, left of the content column, below the bars, and
  // no text field focused (its blinking caret would show in one picture and not in another).
  const rest = async (h) => {
    await pointer(h, "viewport", 8, 400);
    await h.session.execute(() => document.activeElement instanceof HTMLInputElement && document.activeElement.blur());
  };
  const key = (h, value) =>
    h.session.wd("POST", `/session/${h.session.id}/actions`, {
      actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }],
    });
  const scroll = (h, top) => h.session.execute((y) => (document.querySelector("[data-scroll-root]").scrollTop = y), top);
  const atRestAndScrolled = async (h, name, top = 480) => {
    await rest(h);
    await scroll(h, 0);
    await picture(h, name);
    await scroll(h, top);
    await picture(h, `${name}-scrolled`);
    await scroll(h, 0);
  };

  // Without a saved account: the home view's hint.
  {
    const h = await startWindowHarness({ fakes: ["static", "stats", "proxy"], fakeOptions: long, program });
    try {
      await h.session.waitFor(() => document.querySelector("[data-slot=home-hint]") !== null, { what: "the home view" });
      await rest(h);
      await picture(h, "home");
    } finally {
      await h.stop();
    }
  }

  const h = await startWindowHarness({
    fakes: ["league", "static", "stats", "proxy"],
    fakeOptions: long,
    program,
    prepare: async (fakes, { appData }) => {
      saveCurrentAccount(appData, { ...fakes.proxy.players[0], profileIconId: 29, summonerLevel: 1 });
    },
  });
  try {
    const { session } = h;
    await session.waitFor(() => document.querySelectorAll("[data-slot=match-row]").length >= 10, { what: "the profile's matches" });
    await atRestAndScrolled(h, "profile");

    await click(h, 'a[href="/tierlist"]');
    await session.waitFor(() => document.querySelectorAll("[data-slot=tierlist-row]").length > 10, { what: "the tier list" });
    await atRestAndScrolled(h, "tierlist", 800);

    const search = 'input[role="combobox"]';
    await click(h, search);
    await session.wd("POST", `/session/${session.id}/element/${Object.values(await element(h, search))[0]}/value`, { text: "Annie" });
    await session.waitFor(() => [...document.querySelectorAll('[role="option"]')].some((o) => o.textContent?.trim() === "Annie"), { what: "the search's Annie" });
    await key(h, "\uE007");
    await session.waitFor(() => document.querySelector('[data-view=champion] [data-slot="import-button"]') !== null, { what: "the champion view" });
    await atRestAndScrolled(h, "champion");
    const item = await element(h, "[data-view=champion] img[data-slot=tooltip-trigger]");
    await pointer(h, item, 0, 0);
    await session.waitFor(() => document.querySelector("[data-slot=tooltip-content]") !== null, { what: "a tooltip" });
    await picture(h, "champion-tooltip");
    await rest(h);
    await key(h, "\uE00C");
    await session.waitFor(() => document.querySelector("[data-slot=tooltip-content]") === null, { what: "the tooltip gone" });
    await click(h, "[data-view=champion] [data-slot=option-select-trigger]");
    await session.waitFor(() => document.querySelector("[role=listbox]") !== null, { what: "a menu" });
    await picture(h, "champion-menu");
    await key(h, "\uE00C");
    await session.waitFor(() => document.querySelector("[role=listbox]") === null, { what: "the menu gone" });
    await click(h, "[data-slot=spell-picker-trigger]");
    await session.waitFor(() => document.querySelector("[role=dialog]") !== null, { what: "a popover" });
    await rest(h);
    await picture(h, "champion-popover");
    await key(h, "\uE00C");
    await session.waitFor(() => document.querySelector("[role=dialog]") === null, { what: "the popover gone" });

    await click(h, 'a[href="/settings"]');
    await session.waitFor(() => document.querySelector("[data-view=settings]") !== null, { what: "the settings view" });
    await atRestAndScrolled(h, "settings");

    // Champion select: the bans done and the player hovering, then locked in with the build shown.
    const league = h.fakes.league.control;
    const hovering = champSelectSession(103);
    const bans = [238, 157, 122, 25, 89, 11, 134, 51, 1, 12];
    hovering.actions[0].forEach((action, i) => Object.assign(action, { championId: bans[i], completed: true, isInProgress: false }));
    hovering.bans = { ...hovering.bans, myTeamBans: bans.slice(0, 5), theirTeamBans: bans.slice(5) };
    await league.setState({ phase: "ChampSelect", queueId: 420, session: hovering });
    await session.waitFor(() => document.querySelector('[aria-label="Champion matchups"]') !== null && document.querySelector('[aria-label="Banned champions"]') !== null, {
      what: "the champion-select view with the hovered champion and the bans",
    });
    await atRestAndScrolled(h, "champ-select");
    const { session: current } = await league.state();
    for (const action of current.actions.flat()) {
      if (action.actorCellId === current.localPlayerCellId && action.type === "pick") Object.assign(action, { championId: 103, completed: true, isInProgress: false });
    }
    Object.assign(current.myTeam.find((m) => m.cellId === current.localPlayerCellId), { championId: 103, championPickIntent: 0 });
    await league.setState({ session: current });
    await session.waitFor(() => document.querySelector('[aria-label="Runes and summoner spells: Imported"]') !== null, { what: "the locked-in build, imported" });
    // The view scrolls to the build once it is shown: pictures once it has.
    await session.waitFor(() => document.querySelector("[data-scroll-root]").scrollTop > 0, { what: "the scroll to the build" });
    await untilQuiet(programOf(h), { seconds: 3 });
    await atRestAndScrolled(h, "champ-select-locked", 1200);
  } finally {
    await h.stop();
  }
}

if (args[0] === "--compare" && args.length >= 3) await compare(args[1], args[2], args[3]);
else if (args.length === 2) await shoot(path.resolve(args[0]), path.resolve(args[1]));
else {
  console.error("usage: node view_pictures.mjs <pravik> <dir> | --compare <dir a> <dir b> [difference dir]");
  process.exit(2);
}
