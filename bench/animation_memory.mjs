// What the web engine keeps behind for each animation a page starts: five bare web views
// (WebKitGTK's MiniBrowser, with the environment the program chooses for its web view without a
// GPU) show the same list of twelve entries, and every 300 ms each entry fades and slides in once
// more: by the script's `element.animate()`, by a CSS animation (the same keyframes, a class
// swapped), by a CSS animation whose start is a custom property set from the script (as a slide
// from a measured place would be), by a CSS transition, or not at all (one style change, the
// floor). The anonymous PSS of each tree is printed every 30 s; what one grows more than the
// floor, divided by the animations started, is what each animation leaves. Not part of `make bench`: a tool for telling an engine's leak from the page's.
// Run it under xvfb-run and in a process namespace of its own.
// Usage: node animation_memory.mjs [seconds] [minibrowser]
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { MiB, killTree, pss, sleep } from "./proc_tree.mjs";

const [secondsText = "180", minibrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"] = process.argv.slice(2);
const SECONDS = Number(secondsText);
const ENTRIES = 12;
const EVERY_MS = 300;

const PAGE = `<!doctype html><html><head><style>
body { background: #111; color: #eee; font: 14px sans-serif }
li { height: 24px; margin: 2px; width: 400px; background: #345 }
@keyframes enter { from { opacity: 0; transform: translateY(4px) } to { opacity: 1; transform: none } }
li.a { animation: enter 220ms cubic-bezier(0.2, 0.8, 0.2, 1) }
li.b { animation: enter 220ms cubic-bezier(0.2, 0.8, 0.2, 1) }
@keyframes from-a { from { opacity: 0; transform: var(--from) } }
@keyframes from-b { from { opacity: 0; transform: var(--from) } }
li.va { animation: from-a 220ms cubic-bezier(0.2, 0.8, 0.2, 1) }
li.vb { animation: from-b 220ms cubic-bezier(0.2, 0.8, 0.2, 1) }
li.moving { transition: opacity 220ms cubic-bezier(0.2, 0.8, 0.2, 1), transform 220ms cubic-bezier(0.2, 0.8, 0.2, 1) }
</style></head><body><ol id="list"></ol><script>
const mode = new URLSearchParams(location.search).get("mode");
const list = document.getElementById("list");
for (let i = 0; i < ${ENTRIES}; i++) list.appendChild(document.createElement("li")).textContent = "entry " + i;
let turn = false;
setInterval(() => {
  turn = !turn;
  for (const li of list.children) {
    if (mode === "script") {
      li.animate([{ opacity: 0, transform: "translateY(4px)" }, { opacity: 1, transform: "none" }],
        { duration: 220, easing: "cubic-bezier(0.2, 0.8, 0.2, 1)" });
    } else if (mode === "css") {
      li.classList.remove(turn ? "b" : "a");
      li.classList.add(turn ? "a" : "b");
    } else if (mode === "css-var") {
      li.style.setProperty("--from", turn ? "translateY(4px)" : "translateY(-4px)");
      li.classList.remove(turn ? "vb" : "va");
      li.classList.add(turn ? "va" : "vb");
    } else if (mode === "transition") {
      li.classList.remove("moving");
      li.style.opacity = "0";
      li.style.transform = "translateY(4px)";
      li.getBoundingClientRect();
      li.classList.add("moving");
      li.style.opacity = "";
      li.style.transform = "";
    } else {
      li.style.opacity = turn ? "0.99" : "1";
    }
  }
}, ${EVERY_MS});
</script></body></html>`;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "pravik-animation-memory-"));
const server = http.createServer((_, res) => res.writeHead(200, { "content-type": "text/html" }).end(PAGE));
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}/`;
// What the program sets for its web view when there is no GPU (native/src/shell/render_environment.cpp).
const engine = {
  WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1",
  WEBKIT_SKIA_CPU_PAINTING_THREADS: "0",
  LP_NUM_THREADS: "2",
  WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR: "1",
  JSC_useFTLJIT: "false",
  GLIBC_TUNABLES: "glibc.malloc.mmap_threshold=2097152:glibc.malloc.trim_threshold=4194304",
};
const modes = ["script", "css", "css-var", "transition", "none"];
const views = new Map();
try {
  for (const mode of modes) {
    const home = path.join(work, mode);
    fs.mkdirSync(home);
    const env = { ...process.env, ...engine, HOME: home, XDG_CACHE_HOME: path.join(home, "cache") };
    views.set(mode, spawn(minibrowser, [`${origin}?mode=${mode}`], { env, stdio: "ignore" }));
  }
  await sleep(20_000);
  const first = new Map(modes.map((m) => [m, pss(views.get(m).pid).anon]));
  const perTick = (1000 / EVERY_MS) * ENTRIES;
  console.log(`anonymous PSS of each web view's tree; ${ENTRIES} entries animated every ${EVERY_MS} ms`);
  for (let t = 30; t <= SECONDS; t += 30) {
    await sleep(30_000);
    const grown = new Map(modes.map((m) => [m, pss(views.get(m).pid).anon - first.get(m)]));
    const started = perTick * t;
    console.log(
      `after ${t} s: ` +
        modes.map((m) => `${m} ${grown.get(m) >= 0 ? "+" : ""}${(grown.get(m) / MiB).toFixed(1)} MiB`).join(", ") +
        `; beyond the floor per animation: ` +
        modes
          .filter((m) => m !== "none")
          .map((m) => `${m} ${((grown.get(m) - grown.get("none")) / started / 1024).toFixed(2)} KiB`)
          .join(", "),
    );
  }
} finally {
  for (const view of views.values()) killTree(view.pid);
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
