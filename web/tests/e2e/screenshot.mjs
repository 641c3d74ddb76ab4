// Pictures of the program's window taken from the X display (WebDriver's own screenshot command
// has been seen to time out under Xvfb), and the check that a picture shows something: a window
// that has painted nothing is one flat colour.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";
import { PROGRAM_WINDOW_CLASS, largestWindow } from "../../../bench/proc_tree.mjs";

const run = promisify(execFile);

// Grey-level spread and the number of distinct colours of an RGB buffer.
export function pixelSpread(rgb) {
  const pixels = Math.floor(rgb.length / 3);
  let sum = 0;
  let squares = 0;
  const colours = new Set();
  for (let i = 0; i < pixels * 3; i += 3) {
    const grey = 0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2];
    sum += grey;
    squares += grey * grey;
    if (colours.size < 4096) colours.add((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
  }
  const mean = pixels ? sum / pixels : 0;
  return { pixels, variance: pixels ? squares / pixels - mean * mean : 0, colours: colours.size };
}

/**
 * Writes <dir>/<name>.png of the program's window and answers its pixel spread. `texts` must be in
 * the page's text both before and after the picture is taken, so that the picture is of the view
 * that holds them.
 */
export async function shootView(session, { dir, name, texts }) {
  const missing = (wanted) => session.execute((all) => all.filter((text) => !document.body.innerText.includes(text)), wanted);
  await session.waitFor((all) => all.every((text) => document.body.innerText.includes(text)), {
    what: `the ${name} view's text ${JSON.stringify(texts)}`,
    args: [texts],
  });
  // The start's splash covers the page for at least its minimum time, however soon the view's
  // text is there.
  await session.waitFor(() => document.querySelector("[data-splash-root]") === null, { what: "the splash gone" });
  // Two frames, so that what the DOM holds has been painted.
  await session.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
  const window = await largestWindow(PROGRAM_WINDOW_CLASS);
  if (!window) throw new Error("no visible window on the display");
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${name}.png`);
  await run("import", ["-window", window.id, `png:${file}`]);
  const lost = await missing(texts);
  if (lost.length > 0) throw new Error(`the ${name} view's text ${JSON.stringify(lost)} was gone when the picture was taken`);
  const { stdout } = await run("stream", ["-map", "rgb", "-storage-type", "char", file, "-"], {
    encoding: "buffer",
    maxBuffer: 64 * 1024 * 1024,
  });
  return { file, window, ...pixelSpread(stdout) };
}
