// The embedded page in the real window over the real bridge, against a fake League Client.
import assert from "node:assert/strict";
import { test } from "node:test";
import { startWindowHarness } from "./harness.mjs";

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
});
