// Window tests of the look, read from the X display the way a player sees it: under xvfb-run, which
// starts no window manager, so the screen is not composited. The glass surfaces blur what lies
// behind them, and the window is dark to its edges.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { PROGRAM_WINDOW_CLASS, largestWindow, windowPicture } from "../../../bench/proc_tree.mjs";
import { sleep, startDriver } from "./webdriver.mjs";

// Runs the real program ($PRAVIK_APP) with a process list of its own.
const realApp = new URL("./own_process_list.sh", import.meta.url).pathname;
const BACKGROUND = [10, 10, 10];

let driver;

before(async () => {
  driver = await startDriver({ ...process.env, PRAVIK_AUTOMATION: "1" });
});

after(() => {
  driver?.stop();
  if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(driver?.log ?? "");
});

const grey = (rgb, i) => 0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2];

// The mean grey difference of horizontally neighbouring pixels in a box of the picture: about 255
// over sharp black and white stripes one pixel wide, about 0 over a smooth surface.
function stripeContrast({ width, rgb }, { left, right, top, bottom }) {
  let sum = 0;
  let count = 0;
  for (let y = Math.round(top); y < Math.round(bottom); y++) {
    for (let x = Math.round(left); x + 1 < Math.round(right); x++) {
      const i = 3 * (y * width + x);
      sum += Math.abs(grey(rgb, i) - grey(rgb, i + 3));
      count++;
    }
  }
  assert.ok(count > 0, "an empty box");
  return sum / count;
}

// The pixels of the picture's outermost ring whose colour is not `colour`, as "x,y #rrggbb".
function ringOffenders({ width, height, rgb }, colour) {
  const offenders = [];
  const check = (x, y) => {
    const i = 3 * (y * width + x);
    const pixel = [rgb[i], rgb[i + 1], rgb[i + 2]];
    if (pixel.some((v, k) => v !== colour[k])) {
      offenders.push(`${x},${y} #${pixel.map((v) => v.toString(16).padStart(2, "0")).join("")}`);
    }
  };
  for (let x = 0; x < width; x++) {
    check(x, 0);
    check(x, height - 1);
  }
  for (let y = 1; y + 1 < height; y++) {
    check(0, y);
    check(width - 1, y);
  }
  return offenders;
}

test("the real program's window without a compositing window manager", async (t) => {
  const session = await driver.startSession(realApp);
  t.after(() => session.end());
  // The splash is gone and the home view painted.
  await session.run(`const done = arguments[0];
    const wait = () => document.querySelector("[data-splash-root]") ? setTimeout(wait, 50) : done(true);
    wait();`);
  const view = await session.run(`const done = arguments[0];
    requestAnimationFrame(() => requestAnimationFrame(() =>
      done({ width: innerWidth, height: innerHeight, ratio: devicePixelRatio })));`);
  await sleep(300);
  const window = await largestWindow(PROGRAM_WINDOW_CLASS);
  assert.ok(window, "no visible window of the program on the display");

  await t.test("the window is its dark background to the edges", async () => {
    const picture = await windowPicture(window.id);
    assert.ok(picture.width >= view.width * view.ratio && picture.height >= view.height * view.ratio);
    const offenders = ringOffenders(picture, BACKGROUND);
    assert.deepEqual(offenders.slice(0, 5), [], `${offenders.length} pixels of the window's edge are not #0a0a0a`);
  });

  await t.test("a page taller than the window gets the theme's thin scroll bar", async () => {
    const bar = await session.run(`const done = arguments[0];
      const root = document.querySelector("[data-scroll-root]");
      const tall = document.createElement("div");
      tall.style.height = "3000px";
      root.append(tall);
      requestAnimationFrame(() => {
        const width = root.offsetWidth - root.clientWidth;
        tall.remove();
        done({ scrolls: root.scrollHeight > root.clientHeight || width > 0, width });
      });`);
    // The web view's own overlay indicator would take no room and fade in and out after a scroll.
    assert.deepEqual(bar, { scrolls: true, width: 6 });
  });

  await t.test("stripes behind the title bar are smoothed away under it", async () => {
    // Sharp stripes over the top of the page, under the title bar, whose contents are hidden so
    // that only its glass surface lies over them.
    const bar = await session.run(`const done = arguments[0];
      const style = document.createElement("style");
      style.textContent = '[data-slot="title-bar"] > * { visibility: hidden !important; }';
      document.head.append(style);
      // One black and one white pixel, repeated: a gradient of hard stops is not drawn that sharply
      // by every rasteriser.
      const tile = document.createElement("canvas");
      tile.width = 2;
      tile.height = 1;
      const paint = tile.getContext("2d");
      paint.fillStyle = "#000";
      paint.fillRect(0, 0, 1, 1);
      paint.fillStyle = "#fff";
      paint.fillRect(1, 0, 1, 1);
      const stripes = document.createElement("div");
      stripes.style.cssText = "position: fixed; left: 0; top: 0; width: 100%; height: 120px; z-index: 45; " +
        "pointer-events: none; image-rendering: pixelated; background-size: 2px 1px;";
      stripes.style.backgroundImage = "url(" + tile.toDataURL() + ")";
      document.body.append(stripes);
      const rect = document.querySelector('[data-slot="title-bar"]').getBoundingClientRect();
      requestAnimationFrame(() => requestAnimationFrame(() => done({ top: rect.top, bottom: rect.bottom })));`);
    // Read until the display shows the stripes below the bar (a loaded machine may lag a frame).
    let under = 0;
    let below = 0;
    for (let i = 0; i < 50 && below <= 150; i++) {
      await sleep(200);
      const picture = await windowPicture(window.id);
      // The page lies in the middle of the window: around it at most a frame, no shadow.
      const r = view.ratio;
      const left = (picture.width - view.width * r) / 2;
      const top = (picture.height - view.height * r) / 2;
      const across = { left: left + 100 * r, right: left + (view.width - 100) * r };
      under = stripeContrast(picture, { ...across, top: top + (bar.top + 8) * r, bottom: top + (bar.bottom - 8) * r });
      below = stripeContrast(picture, { ...across, top: top + (bar.bottom + 20) * r, bottom: top + 110 * r });
    }
    assert.ok(below > 150, `the stripes below the title bar have a contrast of only ${below.toFixed(1)}`);
    assert.ok(
      under < below / 10,
      `under the title bar the stripes keep a contrast of ${under.toFixed(1)} (${below.toFixed(1)} below it)`,
    );
  });
});
