// The tier list and the profile views in the real program, over the real native commands, against
// the fake statistics service and the fake lookup proxy: the home view opens the saved current
// account's profile, and the navigation bar's link opens the tier list. The program runs under a
// POSIX locale, whose own number format has no digit grouping: the page's numbers are grouped
// all the same.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { startWindowHarness } from "./harness.mjs";
import { matchRowFaults, resizeWindow, titleBarFaults } from "./layout.mjs";

test("a profile and the tier list render from the fake lookup proxy and statistics service", async (t) => {
  let player;
  const harness = await startWindowHarness({
    fakes: ["stats", "proxy"],
    env: { LANG: "C.UTF-8", LC_ALL: "C.UTF-8" },
    // The proxy's first player is the saved current account, so the home view opens its profile.
    prepare: async (fakes, { appData }) => {
      [player] = fakes.proxy.players;
      const account = { ...player, profileIconId: 29, summonerLevel: 1, lastSeenAt: Date.now() };
      fs.mkdirSync(appData, { recursive: true });
      fs.writeFileSync(path.join(appData, "accounts.json"), JSON.stringify({ accounts: [account], currentPuuid: player.puuid }));
    },
  });
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(harness.log());
    await harness.stop();
  });
  const { session } = harness;

  const shell = await session.waitFor(
    () => (document.querySelector("[data-scroll-root]") ? "routes" : document.querySelector("[data-slot=app]") ? "placeholder" : null),
    { what: "the page's root" },
  );
  if (shell === "placeholder") {
    t.skip("the page's root has no routes in this build");
    return;
  }

  // The profile: ranked entries and the first page of Ranked Solo matches from the proxy.
  const solo = await session.waitFor(() => document.querySelector("#ranked-solo [data-slot=rank-text]")?.textContent ?? null, {
    what: "the Ranked Solo card",
  });
  assert.equal(solo, "EMERALD II");
  const ranked = await session.execute(() => document.querySelector("#ranked-solo")?.textContent ?? "");
  assert.match(ranked, /47LP/);
  assert.match(ranked, /81W - 74L/);
  assert.equal(await session.execute(() => document.querySelector("#ranked-flex [data-slot=rank-text]")?.textContent), "SILVER I");
  const rows = await session.waitFor(
    () => {
      const all = document.querySelectorAll("[data-slot=match-row]");
      return all.length > 0 && !document.querySelector("[data-slot=match-skeleton]") ? all.length : null;
    },
    { what: "the match rows" },
  );
  assert.ok(rows >= 1 && rows <= 10, `one page of matches at most, got ${rows}`);
  const own = await session.execute(() => document.querySelector("[data-slot=match-row] #participants .font-medium")?.textContent);
  assert.equal(own, player.gameName);

  // At the window's smallest size and at half a 1920 screen, every part of a match row and of the
  // title bar stays whole and apart.
  for (const [width, height] of [
    [860, 540],
    [960, 720],
  ]) {
    await resizeWindow(session, width, height);
    assert.deepEqual(await session.execute(matchRowFaults), [], `the match row at ${width} px`);
    assert.deepEqual(await session.execute(titleBarFaults), [], `the title bar at ${width} px`);
  }
  await resizeWindow(session, 1080, 720);

  // The tier list through the navigation bar.
  await session.execute(() => document.querySelector('a[href="/tierlist"]')?.click());
  const shown = await session.waitFor(() => document.querySelectorAll("[data-slot=tierlist-row]").length || null, {
    what: "the tier list rows",
  });
  assert.ok(shown > 10, `the fake's roster, got ${shown} rows`);
  const caption = await session.execute(() => document.querySelector("[data-slot=table-caption]")?.textContent ?? "");
  assert.match(caption, /^\d{1,3}(,\d{3})+ games · avg win rate \d+\.\d{2}%$/);
  const first = await session.execute(() =>
    [...(document.querySelector("[data-slot=tierlist-row]")?.querySelectorAll("td") ?? [])].map((td) => td.textContent),
  );
  assert.equal(first[0], "1");
  assert.match(first[2], /^[SABCDE][+-]?$/);
  assert.match(first[4], /^\d+\.\d{2}%$/);
  const games = await session.execute(() =>
    [...document.querySelectorAll("[data-slot=tierlist-row]")].map((row) => row.querySelector("td:last-child")?.textContent ?? ""),
  );
  assert.ok(games.every((text) => /^\d{1,3}(,\d{3})*$/.test(text)), games.join(" "));
  assert.ok(games.some((text) => text.includes(",")), games.join(" "));
});
