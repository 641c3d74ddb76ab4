// A small WebDriver client for the window tests: starts WebKitWebDriver on a free loopback port
// with the environment the programs under test need, and opens sessions on a given binary.
import { spawn } from "node:child_process";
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

// Starts the driver; `env` is the whole environment the browsers it starts inherit.
export async function startDriver(env) {
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const driverPath = process.env.PRAVIK_WEBDRIVER ?? "/usr/bin/WebKitWebDriver";
  const child = spawn(driverPath, [`--port=${port}`, "--host=127.0.0.1"], {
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

  // A session on `binary`; resolves once the page's document is complete and the bridge is there.
  driver.startSession = async (binary, { args = [], certificates = [] } = {}) => {
    const session = await driver.wd("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args, certificates } } },
    });
    const id = session.sessionId;
    await driver.wd("POST", `/session/${id}/timeouts`, { script: 30_000 });
    const run = (script, ...scriptArgs) =>
      driver.wd("POST", `/session/${id}/execute/async`, { script, args: scriptArgs });
    await run(`const done = arguments[arguments.length - 1];
      const wait = () => (document.readyState === "complete" && window.__PRAVIK__) ? done(true) : setTimeout(wait, 20);
      wait();`);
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
