// A small WebDriver client for the window tests: starts WebKitWebDriver on a free loopback port
// with the environment the programs under test need, and opens sessions on a given binary.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits for a condition with a generous deadline; the answer of the last try.
export async function until(probe, ms = 20_000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value || Date.now() > end) return value;
    await sleep(50);
  }
}

// An asynchronous page script that loads an image (an asset:// URL, say): it answers
// {loaded: true, width} or {loaded: false}.
export const loadImageScript = `const [url, done] = arguments;
  const img = new Image();
  img.onload = () => done({ loaded: true, width: img.naturalWidth });
  img.onerror = () => done({ loaded: false });
  img.src = url;`;

// The processes below `root` (its children, theirs, and so on) whose name is `name` (as the kernel
// keeps it: at most 15 characters), by pid.
export function descendantsNamed(root, name) {
  const children = new Map();
  const names = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue; // gone meanwhile
    }
    // "pid (comm) state ppid ...": the name may itself hold blanks and parentheses.
    const close = stat.lastIndexOf(")");
    const pid = Number(entry);
    const ppid = Number(stat.slice(close + 2).split(" ")[1]);
    names.set(pid, stat.slice(stat.indexOf("(") + 1, close));
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  const found = [];
  const walk = (pid) => {
    for (const child of children.get(pid) ?? []) {
      if (names.get(child) === name.slice(0, 15)) found.push(child);
      walk(child);
    }
  };
  walk(root);
  return found;
}

// What the kernel's out-of-memory killer or a crash in the web engine does to the page: kill -9 of
// every web process of the programs below `root`. Returns the pids killed.
export function killWebProcesses(root) {
  const pids = descendantsNamed(root, "WebKitWebProcess");
  for (const pid of pids) process.kill(pid, "SIGKILL");
  return pids;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Where the program `pid`, started by a driver, takes automation sessions ("address:port"): the
// driver tells it so through its environment.
export function automationTarget(pid) {
  const entry = fs
    .readFileSync(`/proc/${pid}/environ`, "utf8")
    .split("\0")
    .find((e) => e.startsWith("WEBKIT_INSPECTOR_SERVER="));
  if (!entry) throw new Error(`program ${pid} was started without an automation server`);
  return entry.slice(entry.indexOf("=") + 1);
}

// Starts the driver; `env` is the whole environment the browsers it starts inherit. With `target`
// (see automationTarget) it starts none: its sessions attach to the program already running there,
// as a driver whose session WebKit ended when the page's web process died cannot.
export async function startDriver(env, { target } = {}) {
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const driverPath = process.env.PRAVIK_WEBDRIVER ?? "/usr/bin/WebKitWebDriver";
  const flags = [`--port=${port}`, "--host=127.0.0.1", ...(target ? [`--target=${target}`] : [])];
  const child = spawn(driverPath, flags, {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const driver = { log: "", child };
  child.stdout.on("data", (d) => (driver.log += d));
  child.stderr.on("data", (d) => (driver.log += d));

  driver.wd = async (method, route, body) => {
    const response = await fetch(base + route, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(60_000),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  };

  // A session on `binary` (none for a driver with a target); resolves once the page's document is
  // complete and the bridge is there.
  driver.startSession = async (binary, { args = [], certificates = [] } = {}) => {
    const capabilities = binary
      ? { alwaysMatch: { "webkitgtk:browserOptions": { binary, args, certificates } } }
      : {};
    const session = await driver.wd("POST", "/session", { capabilities });
    const id = session.sessionId;
    await driver.wd("POST", `/session/${id}/timeouts`, { script: 30_000 });
    const run = (script, ...scriptArgs) =>
      driver.wd("POST", `/session/${id}/execute/async`, { script, args: scriptArgs });
    // A page still loading may throw the script away with its document: asked again then.
    const ready = () =>
      run(`const done = arguments[arguments.length - 1];
        const wait = () => (document.readyState === "complete" && window.__PRAVIK__) ? done(true) : setTimeout(wait, 20);
        wait();`).catch(() => false);
    if (!(await until(ready))) throw new Error("the page and its bridge did not come");
    // One bridge call, answered as {ok, value} or {ok: false, error} with the plain native text.
    const call = (name, callArgs) =>
      run(
        `const [name, args, done] = arguments;
         window.__PRAVIK__.invoke(name, args).then(
           (value) => done({ ok: true, value }),
           (error) => done({ ok: false, error }));`,
        name,
        callArgs,
      );
    const loadImage = (url) => run(loadImageScript, url);
    return { id, run, call, loadImage, end: () => driver.wd("DELETE", `/session/${id}`) };
  };

  driver.stop = () => {
    if (child.exitCode === null) child.kill("SIGTERM");
  };

  for (let i = 0; i < 200; i++) {
    try {
      const status = await driver.wd("GET", "/status");
      if (status.ready) return driver;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  driver.stop();
  throw new Error(`WebKitWebDriver did not start:\n${driver.log}`);
}
