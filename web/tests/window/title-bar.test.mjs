// The page's own title bar in the real window, under a window manager (openbox) on the test's X
// server: the window has no system title bar, the page's buttons maximise, restore, minimise and
// close it, and pressing on the bar's bare surface and moving the real pointer (xdotool) moves it.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { test } from "node:test";
import { sleep, startWindowHarness, until as untilWithin } from "./harness.mjs";

const x = (tool, ...args) => execFileSync(tool, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).trim();

const until = (probe, options = {}) => untilWithin(probe, { timeoutMs: 20_000, ...options });

// A window manager for this test only; the other window tests run without one.
async function startWindowManager(t) {
  const wm = spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
  t.after(() => wm.kill("SIGTERM"));
  await until(() => {
    try {
      return x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").includes("window id");
    } catch {
      return false;
    }
  }, { what: "the window manager" });
}

const programWindow = () => {
  const ids = x("xdotool", "search", "--onlyvisible", "--class", "pravik").split("\n").filter(Boolean);
  return ids.at(-1);
};

function geometry(id) {
  const values = Object.fromEntries(
    x("xdotool", "getwindowgeometry", "--shell", id)
      .split("\n")
      .map((line) => line.split("="))
      .map(([name, value]) => [name, Number(value)]),
  );
  return { x: values.X, y: values.Y, width: values.WIDTH, height: values.HEIGHT };
}

const netState = (id) => x("xprop", "-id", id, "_NET_WM_STATE");

// A click through WebDriver on the page's own button, found by its accessible name.
const clickButton = (session, name) =>
  session.execute((label) => {
    const button = document.querySelector(`[data-slot=title-bar] button[aria-label="${label}"]`);
    button?.click();
    return Boolean(button);
  }, name);

test("the title bar: no system one, its buttons work and dragging it moves the window", async (t) => {
  await startWindowManager(t);
  const harness = await startWindowHarness();
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(harness.log());
    await harness.stop();
  });
  const { session } = harness;
  const probe = await session.call("plugin:window|is_maximized");
  if (!probe.ok && probe.error.startsWith("unknown command")) {
    t.skip(`the program has no window commands (${probe.error})`);
    return;
  }
  await session.waitFor(() => !document.querySelector("[data-splash-root]"), { what: "the splash to go" });
  const id = await until(programWindow, { what: "the program's window" });

  // The manager draws no frame around it: the page's bar is the top of the window.
  assert.match(x("xprop", "-id", id, "_NET_FRAME_EXTENTS"), /= 0, 0, 0, 0$/);
  assert.equal(await session.execute(() => document.querySelector("[data-slot=title-bar]").getBoundingClientRect().top), 0);

  assert.equal(await clickButton(session, "Maximize"), true);
  await until(() => netState(id).includes("_NET_WM_STATE_MAXIMIZED_VERT"), { what: "the maximised state" });
  await session.callUntil("plugin:window|is_maximized", {}, (answer) => answer.ok && answer.value === true, { timeoutMs: 20_000 });
  await clickButton(session, "Maximize");
  await until(() => !netState(id).includes("_NET_WM_STATE_MAXIMIZED"), { what: "the restored state" });

  // A press on the bar's bare surface, to the right of the search, then the real pointer moves.
  const before = geometry(id);
  const barHeight = await session.execute(() => document.querySelector("[data-slot=title-bar]").getBoundingClientRect().height);
  x("xdotool", "mousemove", String(before.x + Math.round(before.width * 0.75)), String(before.y + Math.round(barHeight / 2)));
  await session.execute(() => {
    window.__pressed = false;
    window.addEventListener("mousedown", () => (window.__pressed = true), { once: true, capture: true });
  });
  x("xdotool", "mousedown", "1");
  await session.waitFor(() => window.__pressed, { what: "the press to reach the page", timeoutMs: 20_000 });
  // The page asks the shell to start the move on that press; the manager then follows the pointer.
  await sleep(200);
  for (let step = 0; step < 12; step++) {
    x("xdotool", "mousemove_relative", "--", "10", "6");
    await sleep(30);
  }
  x("xdotool", "mouseup", "1");
  const moved = await until(
    () => {
      const now = geometry(id);
      return now.x - before.x >= 60 && now.y - before.y >= 30 ? now : null;
    },
    { what: "the window to move with the pointer" },
  );
  assert.ok(moved.x - before.x <= 130 && moved.y - before.y <= 80, JSON.stringify({ before, moved }));

  // A press on the search is no drag.
  const still = geometry(id);
  const field = await session.execute(() => {
    const box = document.querySelector("[data-slot=player-search] input").getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  });
  x("xdotool", "mousemove", String(still.x + field.x), String(still.y + field.y));
  x("xdotool", "mousedown", "1");
  await sleep(300);
  x("xdotool", "mousemove_relative", "--", "40", "20");
  x("xdotool", "mouseup", "1");
  await sleep(300);
  assert.deepEqual(geometry(id), still);
  assert.equal(await session.execute(() => document.activeElement?.getAttribute("role")), "combobox");

  await clickButton(session, "Minimize");
  await until(() => netState(id).includes("_NET_WM_STATE_HIDDEN"), { what: "the minimised state" });
  x("xdotool", "windowactivate", "--sync", id);

  await clickButton(session, "Close").catch(() => true);
  await until(() => {
    try {
      return !x("xdotool", "search", "--class", "pravik").split("\n").includes(id);
    } catch {
      return true; // xdotool exits with 1 when it finds nothing
    }
  }, { what: "the window to close" });
});
