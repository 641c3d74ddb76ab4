// The real program in a real WebKitGTK window, for what only the real web view and the real
// native side show: loopback fakes of the outside services, the program with its settings
// pointing at them, and WebKitWebDriver (W3C WebDriver on a free loopback port) driving it.
// ctest starts the tests that use it inside xvfb-run (native/tests/page/CMakeLists.txt).
//
//   const h = await startWindowHarness({ fakes: ["league"] });
//   await h.session.call("lcu_is_connected");           // {ok, value} or {ok: false, error}
//   await h.session.waitFor(() => document.title === "Pravik");
//   await h.fakes.league.control.setState({ phase: "ChampSelect" });
//   await h.stop();
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const FAKES = path.resolve(process.env.PRAVIK_FAKES_DIR ?? path.join(here, "../../../native/tests/fakes"));
const { ensurePki, freePort, startFake } = await import(path.join(FAKES, "lib/index.mjs"));
const { automationTarget, descendantsNamed, killWebProcesses, loadImageScript } = await import(
  path.join(here, "../../../native/tests/shell/webdriver.mjs")
);

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The first truthy value of `probe`, asked every `intervalMs` until `timeoutMs` have passed.
export async function until(probe, { timeoutMs = 60_000, what = "the condition", intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} did not hold within ${timeoutMs} ms (last: ${JSON.stringify(value)})`);
    await sleep(intervalMs);
  }
}
// The program's data directory is named by its identifier, under XDG_DATA_HOME.
const APP_IDENTIFIER = "com.ostrel.pravik";

const randomHex = (bytes) => crypto.randomBytes(bytes).toString("hex");
const ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const projectKey = () => `phc_${Array.from(crypto.randomBytes(44), (b) => ALNUM[b % ALNUM.length]).join("")}`;

// The program's settings for the fakes that run; kinds that do not run leave theirs unset.
function settingsFor(fakes, pki, keys) {
  const env = {
    LCU_ROOT_CERT: fs.readFileSync(pki.lcuCaFile, "utf8"),
    SSL_CERT_FILE: pki.caFile,
  };
  if (fakes.stats) Object.assign(env, { STATS_BASE_URL: fakes.stats.origin, STATS_API_KEY: keys.apiKey });
  if (fakes.proxy) Object.assign(env, { PROXY_BASE_URL: fakes.proxy.origin, PROXY_API_KEY: keys.apiKey });
  if (fakes.analytics) {
    Object.assign(env, { ANALYTICS_HOST: fakes.analytics.origin, ANALYTICS_PROJECT_KEY: keys.projectKey });
  }
  if (fakes.static) {
    Object.assign(env, {
      PRAVIK_DDRAGON_ORIGIN: fakes.static.origins.ddragon,
      PRAVIK_CDRAGON_ORIGIN: fakes.static.origins.cdragon,
      PRAVIK_DOCS_ORIGIN: fakes.static.origins.docs,
    });
  }
  if (fakes.update) Object.assign(env, { UPDATE_HOST: fakes.update.origin, UPDATE_PUBLIC_KEY: fakes.update.publicKey });
  return env;
}

// With `target`, the driver starts no program but attaches its sessions to the one running there.
async function startDriver(driverPath, env, { target } = {}) {
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  let log = "";
  const flags = [`--port=${port}`, "--host=127.0.0.1", ...(target ? [`--target=${target}`] : [])];
  const driver = spawn(driverPath, flags, { env, stdio: ["ignore", "pipe", "pipe"] });
  driver.stdout.on("data", (d) => (log += d));
  driver.stderr.on("data", (d) => (log += d));
  const wd = async (method, route, body) => {
    const response = await fetch(base + route, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(90_000),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  };
  for (let i = 0; i < 400; i++) {
    if (driver.exitCode !== null) break;
    try {
      if ((await wd("GET", "/status")).ready) return { driver, wd, log: () => log };
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  driver.kill("SIGKILL");
  throw new Error(`WebKitWebDriver did not start:\n${log}`);
}

// A script for the page, from a function (its source is sent) or a text. Its arguments are the
// session's arguments; the last argument is the WebDriver callback.
const source = (script) => (typeof script === "function" ? `return (${script}).apply(null, arguments);` : script);

function makeSession(wd, id) {
  const execute = (script, ...args) => wd("POST", `/session/${id}/execute/sync`, { script: source(script), args });
  const executeAsync = (script, ...args) => wd("POST", `/session/${id}/execute/async`, { script, args });
  const call = (name, args = {}) =>
    executeAsync(
      `const [name, args, done] = arguments;
       window.__PRAVIK__.invoke(name, args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: typeof error === "string" ? error : String(error) }));`,
      name,
      args,
    );
  return {
    id,
    wd,
    url: () => wd("GET", `/session/${id}/url`),
    title: () => wd("GET", `/session/${id}/title`),
    execute,
    executeAsync,
    // One command through the page's own bridge object: {ok: true, value} or {ok: false, error}.
    call,
    // Loads an image (an asset:// URL, say) in the page: {loaded: true, width} or {loaded: false}.
    loadImage: (url) => executeAsync(loadImageScript, url),
    // Calls a command again until its answer is accepted (the native side may need a few passes).
    async callUntil(name, args, accept, { timeoutMs = 60_000 } = {}) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const answer = await call(name, args);
        if (accept(answer)) return answer;
        if (Date.now() > deadline) throw new Error(`${name} answered ${JSON.stringify(answer)} until the deadline`);
        await sleep(200);
      }
    },
    // Polls a page condition (a function or a script returning a value) until it is truthy.
    async waitFor(script, { timeoutMs = 60_000, what = "the page condition", args = [] } = {}) {
      const deadline = Date.now() + timeoutMs;
      let last;
      for (;;) {
        last = await execute(script, ...args);
        if (last) return last;
        if (Date.now() > deadline) throw new Error(`${what} did not hold within ${timeoutMs} ms (last: ${JSON.stringify(last)})`);
        await sleep(100);
      }
    },
  };
}

/**
 * Starts the fakes, WebKitWebDriver and the program, and waits until the page and its bridge are
 * there. Options: fakes (kinds of native/tests/fakes: league, static, stats, proxy, analytics,
 * update), fakeOptions ({kind: options}), prepare (async (fakes, {dataHome, appData}) => …, run
 * before the program starts; appData is the program's data directory, where the store files lie),
 * env (more variables for the program), program, driver.
 */
export async function startWindowHarness({
  fakes: kinds = [],
  fakeOptions = {},
  prepare,
  env: extraEnv = {},
  program = process.env.PRAVIK_APP,
  driver: driverPath = process.env.PRAVIK_WEBDRIVER ?? "/usr/bin/WebKitWebDriver",
} = {}) {
  if (!program) throw new Error("no program: set PRAVIK_APP (ctest does)");
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "page-window-"));
  const dataHome = path.join(root, "data");
  fs.mkdirSync(dataHome);
  const pki = ensurePki(path.join(root, "pki"));
  const keys = { apiKey: randomHex(32), projectKey: projectKey() };
  const started = {};
  let driver;
  let session;

  // A driver attached to the running program, once WebKit has ended the first one's session.
  let attached;
  const stopDriver = async (d) => {
    if (d && d.driver.exitCode === null) {
      d.driver.kill("SIGTERM");
      await new Promise((resolve) => d.driver.once("exit", resolve));
    }
  };

  const stop = async () => {
    if (session) await session.wd("DELETE", `/session/${session.id}`).catch(() => {});
    await stopDriver(attached);
    await stopDriver(driver);
    await Promise.all(Object.values(started).map((fake) => fake.stop()));
    fs.rmSync(root, { recursive: true, force: true });
  };

  try {
    const common = { pkiDir: pki.dir, maxSeconds: 600 };
    const defaults = { stats: { apiKey: keys.apiKey }, proxy: { apiKey: keys.apiKey }, analytics: { projectKey: keys.projectKey } };
    await Promise.all(
      kinds.map(async (kind) => {
        started[kind] = await startFake(kind, { ...common, ...defaults[kind], ...fakeOptions[kind] });
      }),
    );
    await prepare?.(started, { dataHome, appData: path.join(dataHome, APP_IDENTIFIER) });
    const env = {
      ...process.env,
      ...settingsFor(started, pki, keys),
      XDG_DATA_HOME: dataHome,
      PRAVIK_AUTOMATION: "1",
      ...extraEnv,
    };
    driver = await startDriver(driverPath, env);
    const created = await driver.wd("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: program, args: [] } } },
    });
    session = makeSession(driver.wd, created.sessionId);
    await driver.wd("POST", `/session/${session.id}/timeouts`, { script: 60_000 });
    await session.waitFor(() => document.readyState === "complete" && Boolean(window.__PRAVIK__), {
      what: "the page and its bridge",
    });
  } catch (error) {
    const log = driver?.log() ?? "";
    await stop();
    throw new Error(`${error.message}${log ? `\n--- driver and program output ---\n${log}` : ""}`);
  }

  const programPid = descendantsNamed(driver.driver.pid, path.basename(program))[0];
  return {
    fakes: started,
    session,
    dataHome,
    keys,
    // The driver's output carries the program's standard error (sanitizer reports included).
    log: () => driver.log(),
    // The driver's process, whose child the program is.
    driverPid: driver.driver.pid,
    pki,
    stop,
    // The program's process, while it runs.
    programPid,
    // kill -9 of the window's web process, as the out-of-memory killer or a crash in the engine
    // does it; the pids killed.
    killWebProcess: () => killWebProcesses(programPid),
    // A new session on the running program, for when WebKit has ended the last one with its page's
    // web process; waits, like the start, until the page and its bridge are there.
    async reattach() {
      await stopDriver(attached);
      attached = await startDriver(driverPath, process.env, { target: automationTarget(programPid) });
      const created = await attached.wd("POST", "/session", { capabilities: {} });
      session = makeSession(attached.wd, created.sessionId);
      await attached.wd("POST", `/session/${session.id}/timeouts`, { script: 60_000 });
      await until(
        () =>
          session
            .execute(() => document.readyState === "complete" && Boolean(window.__PRAVIK__))
            .catch(() => false), // a document still loading may throw the script away
        { what: "the page and its bridge, again" },
      );
      return session;
    },
  };
}

// The first of the named commands the program does not know yet, or undefined; a test of a
// feature the program lacks skips itself with it.
export async function missingCommand(session, names) {
  for (const name of names) {
    const answer = await session.call(name, {});
    if (!answer.ok && answer.error === `Command ${name} not found`) return name;
  }
  return undefined;
}
