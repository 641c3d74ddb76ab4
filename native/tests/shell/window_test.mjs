// Window tests: the real shell under Xvfb, driven through WebKitWebDriver (W3C WebDriver over
// HTTP on an ephemeral loopback port). Started by ctest inside xvfb-run.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { automationTarget, descendantsNamed, killWebProcesses, sleep, startDriver, until } from "./webdriver.mjs";

const fixtureApp = process.env.PRAVIK_FIXTURE_APP;
// Runs the real program ($PRAVIK_APP) with a process list of its own.
const realApp = new URL("./own_process_list.sh", import.meta.url).pathname;
const DROPPED = "command ended without an answer";
const OWN_PAGE_ONLY = "commands are accepted only from the application's own page";

let driver;
// Every request of the tests goes through the driver's own client.
const wd = (...request) => driver.wd(...request);
const startSession = (binary, args = []) => driver.startSession(binary, { args });
const x = (tool, ...args) => execFileSync(tool, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).trim();
// The visible windows whose name or class matches, by X id; none when xdotool finds nothing.
const windowsMatching = (...query) => {
  try {
    return x("xdotool", "search", "--onlyvisible", ...query).split("\n").filter(Boolean);
  } catch {
    return []; // xdotool exits with 1 when nothing matches
  }
};
// Presses `key` in the window `id`: without a window manager, focus goes only where it is put.
const pressIn = (id, key) => {
  x("xdotool", "windowfocus", "--sync", id);
  x("xdotool", "key", key);
};
// Lines of the driver's log (the programs' standard error) that contain `text`.
const logLines = (text) => driver.log.split("\n").filter((line) => line.includes(text)).length;
const running = (pid) => {
  try {
    return !/^\d+ \(.*\) Z/.test(fs.readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
};

// Opens `url` as the top-level document, then tries eval and a raw bridge call there.
async function openAsDocument(session, url, command) {
  await wd("POST", `/session/${session.id}/url`, { url });
  assert.equal(await wd("GET", `/session/${session.id}/url`), url);
  return session.run(
    `const [command, done] = arguments;
     let evalRan = false;
     try { eval("1 + 1"); evalRan = true; } catch (e) { evalRan = false; }
     const handler = window.webkit?.messageHandlers?.pravik;
     const reply = handler
       ? handler.postMessage(JSON.stringify({ cmd: command, args: {} }))
       : Promise.reject(new Error("no message handler"));
     reply.then(
       (value) => done({ evalRan, answered: value }),
       (error) => done({ evalRan, refused: String(error?.message ?? error) }));`,
    command,
  );
}

// The asset protocol's URL of a local file, as the page makes it.
const assetUrl = (file) => "asset://localhost/" + encodeURIComponent(file);

before(async () => {
  // Unusable analytics settings: the real program must still open its window and answer commands.
  driver = await startDriver({ ...process.env, PRAVIK_AUTOMATION: "1", ANALYTICS_HOST: "not a host", ANALYTICS_PROJECT_KEY: "short" });
});

after(() => {
  driver?.stop();
  // The driver's log carries the programs' own standard error (sanitizer reports included).
  if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(driver?.log ?? "");
});

test("the shell fixture in a real web view", async (t) => {
  // allowed/ is in the asset scope; outside/ is not.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "shell-window-"));
  const allowed = path.join(root, "allowed");
  const outside = path.join(root, "outside");
  fs.mkdirSync(allowed);
  fs.mkdirSync(outside);
  const png = fs.readFileSync(new URL("./page/pixel.png", import.meta.url));
  fs.writeFileSync(path.join(allowed, "in.png"), png);
  fs.writeFileSync(path.join(outside, "secret.png"), png);
  fs.symlinkSync(path.join(outside, "secret.png"), path.join(allowed, "escape.png"));
  // A FIFO without a writer: opening it for reading the ordinary way waits forever.
  execFileSync("mkfifo", [path.join(allowed, "pipe.png")]);
  // A sparse file far larger than memory (the fixture serves files of up to 1 MiB).
  fs.writeFileSync(path.join(allowed, "huge.png"), "");
  fs.truncateSync(path.join(allowed, "huge.png"), 2 ** 40);
  // The image padded to the limit, and one byte over it.
  for (const [name, size] of [["at.png", 1024 * 1024], ["over.png", 1024 * 1024 + 1]]) {
    fs.writeFileSync(path.join(allowed, name), Buffer.concat([png, Buffer.alloc(size - png.length)]));
  }

  const session = await startSession(fixtureApp, ["--allow", allowed]);
  t.after(async () => {
    await session.end().catch(() => {}); // ended with the page's web process below
    fs.rmSync(root, { recursive: true, force: true });
  });
  const { run, loadImage } = session;
  const call = (name, args) =>
    run(
      `const [name, args, done] = arguments;
       window.__PRAVIK__.invoke(name, args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, type: typeof error, error }));`,
      name,
      args,
    );

  await t.test("window: own origin, size and title", async () => {
    assert.equal(await wd("GET", `/session/${session.id}/url`), "pravik://localhost/index.html");
    const size = await run(`arguments[0]([window.innerWidth, window.innerHeight])`);
    assert.deepEqual(size, [1080, 720]);
    assert.equal(await wd("GET", `/session/${session.id}/title`), "Shell fixture");
  });

  await t.test("sync and async commands answer through the bridge", async () => {
    const args = { a: 1, text: `</script><script>alert(1)</script>"'\u2028`, list: [true, null] };
    assert.deepEqual(await call("echo", args), { ok: true, value: args });
    assert.deepEqual(await call("echo", undefined), { ok: true, value: {} });
    assert.deepEqual(await call("echo_async", { n: 2 }), {
      ok: true,
      value: { async: true, main_thread: false, args: { n: 2 } },
    });
    assert.deepEqual(await call("state"), { ok: true, value: 42 });
  });

  await t.test("failures reject with the plain native text", async () => {
    assert.deepEqual(await call("nope", {}), { ok: false, type: "string", error: "unknown command: nope" });
    assert.deepEqual(await call("fail", { reason: "boom" }), {
      ok: false,
      type: "string",
      error: "fixture failure: boom",
    });
    assert.deepEqual(await call("drop", {}), { ok: false, type: "string", error: DROPPED });
    assert.deepEqual(await call("echo", [1, 2]), {
      ok: false,
      type: "string",
      error: "arguments of echo are not an object",
    });
  });

  await t.test("events from a native worker thread reach listen()", async () => {
    const payload = { text: `"); alert(1); ("</script>\u2028`, n: [1, 2, { x: null }] };
    const event = `fixture:"quoted'-event`;
    const got = await run(
      `const [event, payload, done] = arguments;
       const seen = { first: [], second: [] };
       Promise.all([
         window.__PRAVIK__.listen(event, (e) => seen.first.push(e)),
         window.__PRAVIK__.listen(event, (e) => {
           seen.second.push(e);
           if (seen.second.length === 2) done(seen);
         }),
       ]).then(async ([unlistenFirst]) => {
         await window.__PRAVIK__.invoke("emit_from_worker", { event, payload });
         const wait = () => seen.second.length >= 1 ? next() : setTimeout(wait, 10);
         const next = async () => {
           unlistenFirst();
           await window.__PRAVIK__.invoke("emit_from_worker", { event, payload: "again" });
         };
         wait();
       });`,
      event,
      payload,
    );
    assert.deepEqual(got.first, [{ event, payload }]);
    assert.deepEqual(got.second, [{ event, payload }, { event, payload: "again" }]);
  });

  await t.test("the asset protocol serves only files inside the scope", async () => {
    assert.deepEqual(await loadImage(assetUrl(path.join(allowed, "in.png"))), { loaded: true, width: 4 });
    assert.deepEqual(await loadImage(assetUrl(path.join(outside, "secret.png"))), { loaded: false });
    assert.deepEqual(await loadImage(assetUrl(`${allowed}/../outside/secret.png`)), { loaded: false });
    assert.deepEqual(await loadImage(`asset://localhost${allowed}/../outside/secret.png`), { loaded: false });
    assert.deepEqual(await loadImage(assetUrl(path.join(allowed, "escape.png"))), { loaded: false });
    assert.deepEqual(await loadImage(assetUrl(path.join(allowed, "in.png")) + "%00"), { loaded: false });
  });

  await t.test("a FIFO in the scope does not hold up the window", async () => {
    assert.deepEqual(await loadImage(assetUrl(path.join(allowed, "pipe.png"))), { loaded: false });
    assert.deepEqual(await call("echo", { after: "fifo" }), { ok: true, value: { after: "fifo" } });
  });

  await t.test("a file larger than the limit is refused and the program goes on", async () => {
    for (const [name, loaded] of [["at.png", true], ["huge.png", false], ["over.png", false]]) {
      assert.equal((await loadImage(assetUrl(path.join(allowed, name)))).loaded, loaded, name);
    }
    assert.deepEqual(await call("echo", { after: "huge" }), { ok: true, value: { after: "huge" } });
  });

  await t.test("the content security policy is enforced", async () => {
    const probe = await run(`arguments[0](window.cspProbe)`);
    assert.deepEqual(probe, { eval: "blocked", injectedInline: false, staticInline: true });
  });

  await t.test("a file of the page opened as a document gets the policy and no bridge", async () => {
    assert.deepEqual(await openAsDocument(session, "pravik://localhost/logo.svg", "echo"), {
      evalRan: false,
      refused: OWN_PAGE_ONLY,
    });
    await wd("POST", `/session/${session.id}/url`, { url: "pravik://localhost/index.html" });
    await run(`const done = arguments[0];
      const wait = () => window.fixtureReady ? done(true) : setTimeout(wait, 20);
      wait();`);
  });

  await t.test("navigation away and new windows are refused", async () => {
    const state = await run(
      `const done = arguments[0];
       const opened = window.open("https://example.com/");
       window.location.href = "file:///etc/hostname";
       setTimeout(() => done({ opened: opened === null, ready: window.fixtureReady === true }), 1500);`,
    );
    assert.deepEqual(state, { opened: true, ready: true });
    assert.equal(await wd("GET", `/session/${session.id}/url`), "pravik://localhost/index.html");
  });

  // WebKit ends a session whose page loses its web process; a driver of its own attaches to the
  // same program, which goes on.
  const program = descendantsNamed(driver.child.pid, "shell_fixture_app")[0];
  let attached;
  t.after(async () => {
    await attached?.session.end().catch(() => {});
    attached?.driver.stop();
  });
  const attach = async () => {
    attached?.driver.stop();
    const other = await startDriver(process.env, { target: automationTarget(program) });
    attached = { driver: other, session: await other.startSession() };
    return attached.session;
  };

  await t.test("a web process that dies: the page is loaded again and the bridge works as before", async () => {
    // A call the page still waits for when its process goes, and a mark of that page.
    await run(`window.__PRAVIK__.invoke("answer_later", { ms: 1000 }); window.beforeKill = true; arguments[0](true);`);
    assert.ok(killWebProcesses(program).length > 0, "the page's web process");
    const again = await attach();
    assert.deepEqual(await again.run(`arguments[0]([window.beforeKill === true, window.fixtureReady])`), [false, true]);
    // By now the late answer went to the dead page's call, which no one hears.
    await sleep(1200);
    assert.deepEqual(await again.call("echo", { after: "crash" }), { ok: true, value: { after: "crash" } });
    assert.deepEqual((await again.call("echo_async", {})).value.async, true);
    const event = await again.run(`const done = arguments[0];
      window.__PRAVIK__.listen("fixture:after", done).then(() =>
        window.__PRAVIK__.invoke("emit_from_worker", { event: "fixture:after", payload: 1 }));`);
    assert.deepEqual(event, { event: "fixture:after", payload: 1 });
    assert.equal(logLines("[shell] the page stopped (the web process crashed): loading it again"), 1);
  });

  await t.test("a page that keeps dying is given up for a message whose button closes the program", async () => {
    // The ending above counts: two more within the minute.
    killWebProcesses(program);
    await attach();
    assert.ok(killWebProcesses(program).length > 0);
    assert.ok(await until(() => logLines("it is not loaded again") === 1), "the page given up");
    assert.equal(logLines("loading it again"), 2);
    assert.ok(running(program), "the program goes on");
    const [id] = windowsMatching("--class", "fixture");
    assert.ok(id, "the window stays");
    // The message's Close button has the focus.
    pressIn(id, "Return");
    assert.ok(await until(() => !running(program)), "the program ends");
  });
});

// A development server on loopback: each path answers the HTML page of the table, once requested.
async function startPageServer(pages) {
  const server = http.createServer((request, response) => {
    const page = pages[new URL(request.url, "http://x").pathname];
    response.writeHead(page ? 200 : 404, { "content-type": page ? "text/html" : "text/plain" });
    response.end(page ?? "not found");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, stop: () => server.close() };
}

// Sets window.probe: whether an inline script and eval ran and a fetch to `other` was allowed.
const probePage = (title, other) => `<!doctype html><html><head><title>${title}</title><script>
  const probe = { inline: true };
  try { eval("1 + 1"); probe.eval = "ran"; } catch (e) { probe.eval = e.name; }
  fetch(${JSON.stringify(other)}, { mode: "no-cors" }).then(() => "allowed", () => "refused").then((other) => {
    window.probe = { ...probe, other };
  });
</script></head><body>${title}</body></html>`;

test("a development build shows its server's page under its own policy", async (t) => {
  const other = await startPageServer({ "/": "<!doctype html><title>Other</title>" });
  const dev = await startPageServer({ "/": probePage("Dev page", `${other.origin}/`) });
  const session = await startSession(fixtureApp, ["--dev-server", `${dev.origin}/`]);
  t.after(async () => {
    await session.end();
    dev.stop();
    other.stop();
  });
  const { run, call } = session;

  assert.equal(await wd("GET", `/session/${session.id}/url`), `${dev.origin}/`);
  assert.equal(await wd("GET", `/session/${session.id}/title`), "Dev page");
  // The shell does not serve this page, yet the development policy holds on it: inline code runs
  // (the release policy refuses it), eval and other origins are refused.
  const probe = await run(`const done = arguments[0];
    const wait = () => window.probe ? done(window.probe) : setTimeout(wait, 20);
    wait();`);
  assert.deepEqual(probe, { inline: true, eval: "EvalError", other: "refused" });

  // The bridge serves the server's page: commands answer and events arrive.
  assert.deepEqual(await call("echo", { dev: true }), { ok: true, value: { dev: true } });
  const event = await run(`const done = arguments[0];
    window.__PRAVIK__.listen("fixture:dev", done).then(() =>
      window.__PRAVIK__.invoke("emit_from_worker", { event: "fixture:dev", payload: 7 }));`);
  assert.deepEqual(event, { event: "fixture:dev", payload: 7 });

  // Only that origin is the page's own: another origin and the embedded page are not navigated to.
  for (const url of [`${other.origin}/`, "pravik://localhost/index.html"]) {
    await run(`const [url, done] = arguments; window.location.href = url; setTimeout(() => done(true), 1000);`, url);
    assert.equal(await wd("GET", `/session/${session.id}/url`), `${dev.origin}/`, url);
  }
  assert.deepEqual(await call("echo", { after: "navigation" }), { ok: true, value: { after: "navigation" } });
});

// The idle champion-select snapshot, as the program writes it.
const IDLE_SNAPSHOT =
  '{"phase":"None","queueId":-1,"gameMode":"","localCellId":-1,"championId":0,' +
  '"championPickIntent":0,"canHoverChampion":false,"pickLockedIn":false,"assignedPosition":"",' +
  '"spell1Id":0,"spell2Id":0,"enemyPicks":[],"allyPicks":[],"bannedChampionIds":[],' +
  '"myTeamBans":[],"theirTeamBans":[],"unavailableChampionIds":[],"pickableChampionIds":null}';

test("the real program opens its window with the embedded page", async (t) => {
  // A file already in the game-data cache, which the setup hook allows in the asset protocol.
  const cache = path.join(process.env.XDG_DATA_HOME, "com.ostrel.pravik", "dragon_cache");
  const cached = path.join(cache, "window-test", "pixel.png");
  fs.mkdirSync(path.dirname(cached), { recursive: true });
  fs.copyFileSync(new URL("./page/pixel.png", import.meta.url), cached);
  // A FIFO in place of "version.txt" must not hold up start-up, which reads it on the main thread.
  const versionFile = path.join(cache, "version.txt");
  fs.rmSync(versionFile, { force: true });
  execFileSync("mkfifo", [versionFile]);
  // What a write killed in an earlier run left goes; a temporary of a write under way stays.
  const stale = path.join(cache, "window-test", "pixel.png.7.tmp");
  const young = path.join(cache, "window-test", "other.png.8.tmp");
  for (const [file, age] of [[stale, 600], [young, 0]]) {
    fs.writeFileSync(file, "partial");
    const when = Date.now() / 1000 - age;
    fs.utimesSync(file, when, when);
  }

  // With a process list of its own, no fake League Client of another test can be found.
  t.after(() => {
    fs.rmSync(versionFile, { force: true });
    fs.rmSync(young, { force: true });
  });

  const session = await startSession(realApp);
  t.after(() => session.end());
  assert.equal(await wd("GET", `/session/${session.id}/url`), "pravik://localhost/index.html");
  assert.equal(await wd("GET", `/session/${session.id}/title`), "Pravik");
  assert.ok(await until(() => !fs.existsSync(stale)), "the stale temporary is removed");
  assert.ok(fs.existsSync(young) && fs.existsSync(cached));
  const seen = await session.run(
    `const done = arguments[0];
     window.__PRAVIK__.invoke("no_such_command", {}).then(
       () => done({ size: [innerWidth, innerHeight] }),
       (error) => done({ size: [innerWidth, innerHeight], error }));`,
  );
  assert.deepEqual(seen, { size: [1080, 720], error: "Command no_such_command not found" });

  // With telemetry off for the run, the commands still answer as usual.
  const answers = await session.run(
    `const done = arguments[0];
     const call = (name, args) => window.__PRAVIK__.invoke(name, args).then((v) => ({ v }), (e) => ({ e }));
     Promise.all([
       call("telemetry_set_install_id", { id: "5b0c6f1e-0000-4000-8000-000000000000" }),
       call("telemetry_set_enabled", { enabled: false }),
       call("debug_set_channel", { channel: "lcu", enabled: true }),
       call("telemetry_set_enabled", { enabled: "no" }),
       call("Telemetry_set_enabled", { enabled: true }),
     ]).then(done);`,
  );
  assert.deepEqual(answers, [
    { v: null },
    { v: null },
    { v: null },
    { e: 'invalid args `enabled` for command `telemetry_set_enabled`: invalid type: string "no", expected a boolean' },
    { e: "Command Telemetry_set_enabled not found" },
  ]);
  // An empty name is a name like any other that matches no command.
  const empty = await session.run(
    `const done = arguments[0];
     window.__PRAVIK__.invoke("", {}).then(() => done("answered"), (e) => done(e));`,
  );
  assert.equal(empty, "Command  not found");

  // No League Client: the starting values, the second byte for byte as the native side sends it.
  const raw = await session.run(
    `const done = arguments[0];
     const post = (cmd) => window.webkit.messageHandlers.pravik.postMessage(JSON.stringify({ cmd, args: {} }));
     Promise.all([post("lcu_is_connected"), post("lcu_get_champ_select_snapshot")]).then(
       done,
       (error) => done({ error: String(error?.message ?? error) }));`,
  );
  assert.deepEqual(raw, ["false", IDLE_SNAPSHOT]);
  const connected = await session.run(
    `const done = arguments[0];
     window.__PRAVIK__.invoke("lcu_is_connected", {}).then(done, (error) => done({ error }));`,
  );
  assert.equal(connected, false);

  // The watcher tells the page after every pass.
  const status = await session.run(
    `const done = arguments[0];
     window.__PRAVIK__.listen("lcu-status", (event) => done(event));`,
  );
  assert.deepEqual(status, { event: "lcu-status", payload: false });

  assert.deepEqual(await session.loadImage(assetUrl(cached)), { loaded: true, width: 4 });

  // The favicon opened as the page: the policy holds there too, and the bridge does not serve it.
  assert.deepEqual(await openAsDocument(session, "pravik://localhost/favicon.svg", "lcu_is_connected"), {
    evalRan: false,
    refused: OWN_PAGE_ONLY,
  });
  await wd("POST", `/session/${session.id}/url`, { url: "pravik://localhost/index.html" });

  // The window cannot be made smaller than its minimum inner size.
  await wd("POST", `/session/${session.id}/window/rect`, { width: 400, height: 300 });
  const shrunk = await session.run(`arguments[0]([innerWidth, innerHeight])`);
  assert.deepEqual(shrunk, [860, 540]);
});

test("the real program that cannot use its data directory says why in a dialog, then ends with 101", async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "no-data-dir-"));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  // A regular file where the data directory should be, as a read-only or full disk also refuses it.
  fs.writeFileSync(path.join(root, "com.ostrel.pravik"), "not a directory");
  // The dialog's Close button, then the dialog closed as a window.
  for (const key of ["Return", "Escape"]) {
    const program = spawn(realApp, [], { env: { ...process.env, XDG_DATA_HOME: root }, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    program.stderr.on("data", (d) => (stderr += d));
    const status = new Promise((resolve) => program.once("exit", resolve));
    const dialog = await until(() => windowsMatching("--name", "^PRAVIK$")[0]);
    assert.ok(dialog, `the dialog, to leave by ${key}`);
    assert.equal(program.exitCode, null, "the program waits for the player");
    pressIn(dialog, key);
    assert.equal(await status, 101, key);
    assert.match(stderr, /setup failed: failed to resolve app data dir: cannot create \S+\/com\.ostrel\.pravik: not a directory\n/);
  }
});
