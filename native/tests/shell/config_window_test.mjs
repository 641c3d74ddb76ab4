// Window tests of the application configuration and the plug-ins: the real program under Xvfb,
// driven through WebKitWebDriver, against the fake analytics and update hosts.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startAnalytics, startUpdateHost, tempPkiDir } from "../fakes/lib/index.mjs";
import { startDriver, until } from "./webdriver.mjs";

const realApp = process.env.PRAVIK_APP;
// The real program with a process list of its own: no fake League Client of another test is found.
const isolatedApp = new URL("./own_process_list.sh", import.meta.url).pathname;
const projectKey = "phc_" + "K".repeat(44);

let root;
let pki;
let analytics;
let update;
let driver;
let opened;

// The desktop entry's names of the program: the window's WM_CLASS instance must be one of them.
const desktopEntry = fs.readFileSync(new URL("../../resources/com.ostrel.pravik.desktop.in", import.meta.url), "utf8");
const entryValue = (key) => desktopEntry.match(new RegExp(`^${key}=(.*)$`, "m"))?.[1];

// The size of the program's top-level X window, frame included (xwininfo of x11-utils).
function topLevelSize() {
  const tree = execFileSync("xwininfo", ["-root", "-children"]).toString();
  const sizes = [...tree.matchAll(/\("com\.ostrel\.pravik" "Com\.ostrel\.pravik"\)\s+(\d+)x(\d+)/g)]
    .map((m) => [Number(m[1]), Number(m[2])])
    .filter(([w, h]) => w > 100 && h > 100);
  assert.equal(sizes.length, 1, tree);
  return sizes[0];
}

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), "config-window-"));
  pki = tempPkiDir();
  analytics = await startAnalytics({ pkiDir: pki, projectKey });
  update = await startUpdateHost({ pkiDir: pki, version: "0.4.0" });
  // The opener's launcher: records each argument list instead of opening a browser.
  opened = path.join(root, "opened.txt");
  const recorder = path.join(root, "open-recorder");
  fs.writeFileSync(recorder, `#!/bin/sh\nprintf '%s|%s\\n' "$#" "$1" >> '${opened}'\n`, { mode: 0o755 });
  driver = await startDriver({
    ...process.env,
    PRAVIK_AUTOMATION: "1",
    ANALYTICS_HOST: analytics.origin,
    ANALYTICS_PROJECT_KEY: projectKey,
    UPDATE_HOST: update.origin,
    UPDATE_PUBLIC_KEY: update.publicKey,
    SSL_CERT_FILE: analytics.caFile,
    PRAVIK_OPENER: recorder,
  });
});

after(async () => {
  driver?.stop();
  await analytics?.stop();
  await update?.stop();
  if (root) fs.rmSync(root, { recursive: true, force: true });
  if (pki) fs.rmSync(path.dirname(pki), { recursive: true, force: true });
  if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(driver?.log);
});

test("the configuration of the real program", async (t) => {
  // The web view trusts the fakes' certificate for 127.0.0.1, so that allowed requests arrive.
  const session = await driver.startSession(isolatedApp, {
    certificates: [{ host: "127.0.0.1", certificateFile: path.join(pki, "server.pem") }],
  });
  t.after(() => session.end());
  const { run, call } = session;

  await t.test("the window: its size limits and no system title bar", async () => {
    const first = await run(`arguments[0]([innerWidth, innerHeight])`);
    assert.deepEqual(first, [1080, 720]);
    // Only the resize border lies around the page, as wide at the top as at the sides: no title
    // bar above it.
    const [width, height] = topLevelSize();
    assert.equal(height - 720, width - 1080, `window ${width}x${height}`);
    await driver.wd("POST", `/session/${session.id}/window/rect`, { width: 300, height: 200 });
    assert.deepEqual(await run(`arguments[0]([innerWidth, innerHeight])`), [860, 540]);
    await driver.wd("POST", `/session/${session.id}/window/rect`, { width: 1080, height: 720 });
  });

  await t.test("the window carries the default icon and the desktop entry's name", async () => {
    const [id] = execFileSync("xdotool", ["search", "--onlyvisible", "--classname", "^com\\.ostrel\\.pravik$"])
      .toString().split("\n").filter(Boolean);
    assert.ok(id, "no visible window of the program");
    const wmClass = execFileSync("xprop", ["-id", id, "WM_CLASS"]).toString();
    assert.match(wmClass, /= "com\.ostrel\.pravik", "Com\.ostrel\.pravik"$/m);
    assert.equal(entryValue("StartupWMClass"), "com.ostrel.pravik");
    assert.equal(entryValue("Icon"), "com.ostrel.pravik");
    // _NET_WM_ICON: width, height, then one ARGB number a pixel; the pixels of the bundle's 32x32 icon.
    const icon = execFileSync("xprop", ["-id", id, "-notype", "32c", "_NET_WM_ICON"]).toString();
    const numbers = icon.slice(icon.indexOf("=") + 1).split(",").map(Number);
    assert.deepEqual(numbers.slice(0, 2), [32, 32], icon.slice(0, 200));
    assert.equal(numbers.length, 2 + 32 * 32);
    const png = fileURLToPath(new URL("../../icons/32x32.png", import.meta.url));
    const rgba = execFileSync("convert", [png, "-depth", "8", "rgba:-"]);
    const expected = [];
    for (let i = 0; i < rgba.length; i += 4) {
      expected.push(((rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]) >>> 0);
    }
    assert.deepEqual(numbers.slice(2), expected);
  });

  await t.test("the page reads its analytics settings from the frozen bridge config", async () => {
    const seen = await run(`const done = arguments[0];
      const config = window.__PRAVIK__.config;
      let changed = true;
      try { config.analyticsHost = "https://elsewhere.example"; } catch { changed = false; }
      done({ config: { ...config }, frozen: Object.isFrozen(config), changed: config.analyticsHost !== ${JSON.stringify(analytics.origin)} });`);
    assert.deepEqual(seen, {
      config: { analyticsHost: analytics.origin, analyticsKey: projectKey },
      frozen: true,
      changed: false,
    });
  });

  await t.test("inline scripts and eval are refused, the analytics origin is allowed", async () => {
    const other = `https://127.0.0.1:${update.port}/latest.json`;
    const probe = await run(
      `const [analyticsUrl, otherUrl, done] = arguments;
       const violations = [];
       document.addEventListener("securitypolicyviolation", (e) => violations.push(e.blockedURI));
       const result = {};
       try { eval("1 + 1"); result.eval = "ran"; } catch (e) { result.eval = e.name; }
       const script = document.createElement("script");
       script.textContent = "window.__inlineRan = true;";
       document.head.appendChild(script);
       result.inline = window.__inlineRan === true;
       try { new WebSocket("ws://localhost:1420/"); result.devServer = "opened"; } catch (e) { result.devServer = e.name; }
       const attempt = (url) => fetch(url, { method: "POST", body: "{}" }).then((r) => r.status, (e) => "failed");
       Promise.all([attempt(analyticsUrl), attempt(otherUrl)])
         .then(([analytics, other]) => {
           result.analytics = analytics;
           result.other = other;
           setTimeout(() => done({ ...result, violations }), 300);
         });`,
      `${analytics.origin}/e/`,
      other,
    );
    assert.equal(probe.eval, "EvalError");
    assert.equal(probe.inline, false);
    assert.equal(probe.other, "failed");
    assert.ok(probe.devServer === "SecurityError" || probe.violations.some((uri) => uri.startsWith("ws://localhost:1420")), JSON.stringify(probe));
    assert.ok(probe.violations.some((uri) => uri.startsWith(`https://127.0.0.1:${update.port}`)), JSON.stringify(probe));
    assert.ok(!probe.violations.some((uri) => uri.startsWith(analytics.origin)), JSON.stringify(probe));
    const received = await until(async () => (await analytics.control.log({ path: "/e/" })).length > 0);
    assert.ok(received, `the analytics host saw no request: ${JSON.stringify(probe)}`);
    // The program's own update check may GET the feed meanwhile; the page's refused POST never arrives.
    const fromPage = (await update.control.log({ path: "/latest.json" })).filter((entry) => entry.method !== "GET");
    assert.deepEqual(fromPage, []);
  });

  await t.test("commands outside the grant are refused; the shell's own answer", async () => {
    assert.deepEqual(await call("plugin:window|set_title", { title: "x" }), {
      ok: false,
      error: "command plugin:window|set_title not allowed",
    });
    assert.deepEqual(await call("plugin:process|exit", { code: 0 }), {
      ok: false,
      error: "command plugin:process|exit not allowed",
    });
    assert.deepEqual(await call("plugin:app|version"), { ok: true, value: "0.3.0" });
    assert.deepEqual(await call("plugin:app|name"), { ok: true, value: "PRAVIK" });
    assert.deepEqual(await call("plugin:app|identifier"), { ok: true, value: "com.ostrel.pravik" });
    // Without a window manager nothing maximises; the calls still pass the grant and answer.
    assert.deepEqual(await call("plugin:window|is_maximized"), { ok: true, value: false });
    assert.deepEqual(await call("plugin:window|toggle_maximize"), { ok: true, value: null });
  });

  await t.test("the opener refuses file:///etc/passwd and opens https without a shell", async () => {
    assert.deepEqual(await call("plugin:opener|open_url", { url: "file:///etc/passwd" }), {
      ok: false,
      error: "url not allowed by the opener scope: file",
    });
    assert.deepEqual(await call("plugin:opener|open_url", { url: "javascript:alert(1)" }), {
      ok: false,
      error: "url not allowed by the opener scope: javascript",
    });
    const url = "https://example.com/a b?x=$(id)&y='z'";
    assert.deepEqual(await call("plugin:opener|open_url", { url }), { ok: true, value: null });
    assert.equal(await until(() => fs.existsSync(opened) && fs.readFileSync(opened, "utf8")), `1|${url}\n`);
  });

  await t.test("the store keeps the page's values in the data directory", async () => {
    const file = path.join(process.env.XDG_DATA_HOME, "com.ostrel.pravik", "window-test.json");
    fs.rmSync(file, { force: true });
    const rid = await call("plugin:store|load", { path: "window-test.json" });
    assert.equal(rid.ok, true);
    assert.deepEqual(await call("plugin:store|set", { rid: rid.value, key: "k", value: { n: 1 } }), { ok: true, value: null });
    assert.deepEqual(await call("plugin:store|save", { rid: rid.value }), { ok: true, value: null });
    assert.deepEqual(JSON.parse(fs.readFileSync(file, "utf8")), { k: { n: 1 } });
    assert.deepEqual(await call("plugin:store|load", { path: "../escape.json" }), {
      ok: false,
      error: "invalid store path: expected a bare file name",
    });
  });
});

test("an update installs over the executable and the restart starts the new one", async (t) => {
  // A copy of the program, so that the update replaces the copy. Run as it is: in a process list of
  // its own the program would be the namespace's first process, whose end ends the new one too.
  const dir = path.join(root, "install");
  fs.mkdirSync(dir);
  const exe = path.join(dir, "pravik");
  fs.copyFileSync(realApp, exe);
  fs.chmodSync(exe, 0o755);
  const marker = path.join(root, "restarted.txt");
  const program = `#!/bin/sh\n{ echo "started 0.4.0"; for a in "$@"; do echo "arg:$a"; done; } > '${marker}.tmp'\nmv '${marker}.tmp' '${marker}'\n`;
  await update.control.release({ version: "0.4.0", program });

  const session = await driver.startSession(exe, { args: ["--first", "two words"] });
  let ended = false;
  t.after(async () => {
    if (!ended) await session.end().catch(() => {});
  });
  const offer = await session.call("plugin:updater|check");
  assert.equal(offer.ok, true, JSON.stringify(offer));
  assert.equal(offer.value.version, "0.4.0");
  assert.equal(offer.value.currentVersion, "0.3.0");
  assert.deepEqual(await session.call("plugin:updater|download_and_install", { rid: offer.value.rid }), {
    ok: true,
    value: null,
  });
  assert.equal(fs.readFileSync(exe, "utf8"), program);
  assert.equal(fs.statSync(exe).mode & 0o777, 0o755);

  // The restart never answers: the program ends and the new executable starts.
  session.run(`window.__PRAVIK__.invoke("plugin:process|restart", {}); arguments[0](true);`).catch(() => {});
  const restarted = await until(() => fs.existsSync(marker) && fs.readFileSync(marker, "utf8"), 60_000);
  const lines = restarted.split("\n");
  assert.equal(lines[0], "started 0.4.0");
  assert.ok(lines.includes("arg:--first") && lines.includes("arg:two words"), restarted);
  ended = true;
  await session.end().catch(() => {});
});
