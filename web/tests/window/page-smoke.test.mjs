// The embedded page in the real window over the real bridge, against a fake League Client; then
// the page's web process killed, and the page back as at launch.
import assert from "node:assert/strict";
import fs from "node:fs";
import { test } from "node:test";
import { startWindowHarness, until } from "./harness.mjs";

const running = (pid) => {
  try {
    return !/^\d+ \(.*\) Z/.test(fs.readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
};

test("the real page loads, the bridge answers and the live store follows lcu-status", async (t) => {
  const harness = await startWindowHarness({ fakes: ["league"] });
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(harness.log());
    await harness.stop();
  });
  const { session } = harness;

  assert.equal(await session.url(), "pravik://localhost/index.html");
  assert.equal(await session.title(), "Pravik");
  await session.waitFor(() => document.querySelector("[data-slot=app] [data-slot=wordmark]") !== null, {
    what: "the page's root",
  });

  // The watcher finds a client within a few passes and says so after every pass.
  const event = await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__PRAVIK__.listen("lcu-status", (e) => { if (e.payload === true) done(e); });`,
  );
  assert.deepEqual(event, { event: "lcu-status", payload: true });
  // Other tests' fake clients come and go on a shared machine, so a pass may see none for a moment.
  await session.callUntil("lcu_is_connected", {}, (answer) => answer.ok && answer.value === true);
  await session.waitFor(() => document.querySelector("[data-slot=app]")?.dataset.lcuConnected === "true", {
    what: "the live store's connection flag",
  });

  // kill -9 of the window's web process (the out-of-memory killer, a crash in the web engine): the
  // same window shows the page again, started as at launch, over the native side that went on.
  await session.execute(() => (window.beforeKill = true));
  assert.ok(harness.killWebProcess().length > 0, "the window's web process");
  const again = await harness.reattach();
  await again.waitFor(() => document.querySelector("[data-slot=app] [data-slot=wordmark]") !== null, {
    what: "the page's root, again",
  });
  assert.equal(await again.execute(() => window.beforeKill === true), false, "a new page");
  await again.callUntil("lcu_is_connected", {}, (answer) => answer.ok && answer.value === true);
  await again.waitFor(() => document.querySelector("[data-slot=app]")?.dataset.lcuConnected === "true", {
    what: "the new page's connection flag",
  });

  // The next champion-select update reaches the new page, which moves to its view.
  await again.executeAsync(`const done = arguments[arguments.length - 1];
    window.__updates = [];
    window.__PRAVIK__.listen("champ-select:update", (e) => window.__updates.push(e.payload.phase)).then(() => done(true));`);
  await harness.fakes.league.control.setState({ phase: "ChampSelect" });
  await again.waitFor(() => window.__updates.includes("ChampSelect"), { what: "the champ-select:update" });
  await again.waitFor(() => document.querySelector("[data-slot=champ-select-view]") !== null, {
    what: "the champ-select view",
  });

  // The page's own close button still closes the program.
  await again
    .execute(() => document.querySelector('[data-slot=title-bar] button[aria-label="Close"]').click())
    .catch(() => {}); // the session may go with the window
  await until(() => !running(harness.programPid), { timeoutMs: 20_000, what: "the program to end" });
});
