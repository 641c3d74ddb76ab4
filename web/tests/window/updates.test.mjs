// The update flow of the real page in the real program, against the fake update host: the page
// announces the newer version on its own check, the shell's updater verifies and installs the
// package over the program's executable, and the restart starts what was installed.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { startWindowHarness, until } from "./harness.mjs";

const sha256 = (file) => crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex");

// A copy of the program for the update to replace, in a folder of the test's own.
function programCopy(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "page-update-"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const exe = path.join(dir, "pravik");
  fs.copyFileSync(process.env.PRAVIK_APP, exe);
  fs.chmodSync(exe, 0o755);
  return { dir, exe };
}

async function start(t, release, exe) {
  const harness = await startWindowHarness({
    fakes: ["update"],
    program: exe,
    // Before the program starts: the page checks on its own 3 s after it is shown.
    prepare: (fakes) => fakes.update.control.release(release),
  });
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(harness.log());
    await harness.stop();
  });
  const probe = await harness.session.call("plugin:updater|check");
  if (!probe.ok && probe.error.startsWith("unknown command")) {
    t.skip(`the program has no updater plug-in (${probe.error})`);
    return null;
  }
  return harness;
}

// The text of the toast whose title is `title`, once it is shown.
const toastText = (session, title) =>
  session.waitFor(
    (wanted) => {
      const toast = [...document.querySelectorAll("[data-sonner-toast]")].find((t) => t.querySelector("[data-title]")?.textContent === wanted);
      return toast ? toast.querySelector("[data-description]")?.textContent ?? "" : null;
    },
    { args: [title], what: `the toast "${title}"`, timeoutMs: 60_000 },
  );

const clickInstall = (session) =>
  session.waitFor(
    () => {
      const button = [...document.querySelectorAll("[data-sonner-toast] button")].find((b) => b.textContent === "Install & restart");
      button?.click();
      return Boolean(button);
    },
    { what: "the Install & restart button" },
  );

test("a newer signed package is announced, installed and restarted into", async (t) => {
  const { dir, exe } = programCopy(t);
  const marker = path.join(dir, "restarted.txt");
  const program = `#!/bin/sh\necho "started 0.4.0" > '${marker}.tmp'\nmv '${marker}.tmp' '${marker}'\n`;
  const harness = await start(t, { version: "0.4.0", notes: "Faster start.", program }, exe);
  if (!harness) return;
  const { session } = harness;

  assert.equal(await toastText(session, "Update available — v0.4.0"), "Faster start.");
  await clickInstall(session);
  await until(() => fs.existsSync(marker), { what: "the installed program's start" });
  assert.equal(fs.readFileSync(marker, "utf8"), "started 0.4.0\n");
  assert.equal(fs.readFileSync(exe, "utf8"), program);
});

test("a tampered package leaves the executable unchanged and the page shows the failure", async (t) => {
  const { exe } = programCopy(t);
  const before = sha256(exe);
  const harness = await start(t, { version: "0.4.0", tamper: true }, exe);
  if (!harness) return;
  const { session } = harness;

  await toastText(session, "Update available — v0.4.0");
  await clickInstall(session);
  const failure = await toastText(session, "Update failed");
  assert.match(failure, /signature|verif/i);
  assert.equal(sha256(exe), before);
  // Still the same program, still answering.
  assert.deepEqual(await session.call("plugin:app|version"), { ok: true, value: "0.3.0" });
});
