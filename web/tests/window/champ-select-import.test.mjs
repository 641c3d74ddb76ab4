// The champ-select view in the real window against the fake League Client walking through a
// five-against-five ranked draft: with the automatic import on (the default), the player's
// locked-in champion gets its rune page and its summoner spells written into the client without a
// press; the lock-in brings the build under the navigation bar; and once the game starts, the
// import badge still says what was imported.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { missingCommand, startWindowHarness } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const FAKES = path.resolve(process.env.PRAVIK_FAKES_DIR ?? path.join(here, "../../../native/tests/fakes"));
const { basic, httpsRequest } = await import(path.join(FAKES, "lib/index.mjs"));

const NEEDED = ["lolalytics_get_champion", "lcu_apply_rune_page", "lcu_set_my_spells"];
const LOCAL_CELL = 2;
const MY_SELECTION = "/lol-champ-select/v1/session/my-selection";

async function until(read, accept, what, timeoutMs = 90_000, intervalMs = 200) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`${what} did not hold within ${timeoutMs} ms (last: ${JSON.stringify(value)})`);
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}

// Where the build section's top lies below the scroll root's top once the scroll root has stood
// still for a while, where it is meant to lie, and how far the root could still scroll.
const settledBuild = (session) =>
  session.executeAsync(`
    const done = arguments[0];
    const root = document.querySelector("[data-scroll-root]");
    let last = -1, since = performance.now();
    const look = () => {
      const build = document.querySelector("#champ-select-build");
      if (root.scrollTop !== last || !build) { last = root.scrollTop; since = performance.now(); }
      if (performance.now() - since < 1500) return setTimeout(look, 50);
      done({
        offset: Math.round(build.getBoundingClientRect().top - root.getBoundingClientRect().top),
        // Where the build is meant to rest: the bar's room and the section's own margin.
        wanted: parseFloat(getComputedStyle(root).scrollPaddingTop) + parseFloat(getComputedStyle(build).scrollMarginTop),
        room: Math.round(root.scrollHeight - root.clientHeight - root.scrollTop),
      });
    };
    look();`);

const localMember = (state) => state.session?.myTeam.find((member) => member.cellId === LOCAL_CELL);

test("entering champion select with automatic import on writes the rune page and the spells into the League client", async (t) => {
  const harness = await startWindowHarness({ fakes: ["league", "static", "stats"] });
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(harness.log());
    await harness.stop();
  });
  const { session, fakes } = harness;
  const missing = await missingCommand(session, NEEDED);
  if (missing) return t.skip(`the program has no ${missing} yet`);
  await session.waitFor(() => document.querySelector("[data-slot=app]") !== null, { what: "the page's root" });
  await session.callUntil("lcu_is_connected", {}, (answer) => answer.ok && answer.value === true);

  const league = fakes.league.control;
  await league.scenario({ name: "draft", stepMs: 1000 });
  await until(() => league.state(), (state) => state.phase === "ChampSelect" && localMember(state), "the draft's session");
  // The player brings Heal and Flash, so the recommended Flash and Ignite must be written.
  const patched = await httpsRequest(`https://127.0.0.1:${fakes.league.port}${MY_SELECTION}`, {
    ca: fs.readFileSync(fakes.league.lcuCaFile),
    method: "PATCH",
    headers: { authorization: basic(fakes.league.token) },
    body: { spell1Id: 7, spell2Id: 4 },
  });
  assert.equal(patched.status, 204);
  await session.waitFor(() => document.querySelector("[data-slot=champ-select-view]") !== null, {
    what: "the champ-select view",
  });

  // The scenario locks the player in on its own; it is held there so champion select lasts, with
  // the two enemies who picked before the player revealed.
  const locked = await until(() => league.state(), (state) => (localMember(state)?.championId ?? 0) > 0, "the player's pick", 90_000, 50);
  await league.request("DELETE", "/scenario");
  const championId = localMember(locked).championId;

  await session.waitFor(
    () => document.querySelector("[data-slot=import-status]")?.getAttribute("aria-label") === "Runes and summoner spells: Imported",
    { what: "both imports done", timeoutMs: 90_000 },
  );

  // The items against the enemy team mounted above the build at lock-in and filled as their
  // builds arrived; the scroll still ends with the build's top under the navigation bar.
  await session.waitFor(() => document.querySelector('[aria-label="Recommended items vs enemy team"]') !== null, {
    what: "the recommended items against the revealed enemies",
  });
  const rest = await settledBuild(session);
  assert.ok(Math.abs(rest.offset - rest.wanted) <= 2 || (rest.room <= 1 && rest.offset > rest.wanted), JSON.stringify(rest));

  const { value: champions } = await session.call("lolalytics_list_champions", {});
  const champion = (Array.isArray(champions) ? champions : champions.champions).find((c) => c.id === championId);
  const build = await session.call("lolalytics_get_champion", {
    slug: champion.slug,
    queue: "ranked",
    tier: "emerald_plus",
    region: "global",
    lane: "middle",
  });
  assert.ok(build.ok, build.error);
  const { primaryRunes, secondaryRunes, statMods, summonerSpells } = build.value;
  const perks = [
    primaryRunes.keystone.id,
    ...primaryRunes.runes.map((rune) => rune.id),
    ...secondaryRunes.runes.map((rune) => rune.id),
    statMods.offense.id,
    statMods.flex.id,
    statMods.defense.id,
  ];
  const [, other] = summonerSpells[0].spells.map((spell) => spell.id);

  const log = await league.log({ kind: "http" });
  const pages = log.filter((entry) => entry.path.startsWith("/lol-perks/v1/pages") && ["POST", "PUT"].includes(entry.method));
  assert.equal(pages.length, 1, JSON.stringify(pages.map((entry) => [entry.method, entry.path, entry.status])));
  assert.ok(pages[0].status < 300);
  assert.deepEqual(pages[0].body, {
    name: `PRAVIK — ${champion.name}`,
    primaryStyleId: primaryRunes.tree.id,
    subStyleId: secondaryRunes.tree.id,
    selectedPerkIds: perks,
  });
  const spells = log.filter((entry) => entry.method === "PATCH" && entry.path === MY_SELECTION).map((entry) => entry.body);
  // The test's own change, then the program's: Flash stays in slot 2, Ignite goes beside it.
  assert.deepEqual(spells, [{ spell1Id: 7, spell2Id: 4 }, { spell1Id: other, spell2Id: 4 }]);

  const state = await league.state();
  const page = state.pages.find((p) => p.name === `PRAVIK — ${champion.name}`);
  assert.ok(page, "the client holds the written page");
  assert.deepEqual(page.selectedPerkIds, perks);
  assert.equal(state.currentPageId, page.id);
  assert.deepEqual([localMember(state).spell1Id, localMember(state).spell2Id], [other, 4]);

  // The game starts: the view stays, and its badge still tells what was imported in that
  // champion select; nothing is written again.
  const written = (await league.log({ kind: "http" })).filter((entry) => entry.method !== "GET").length;
  for (const [phase, label] of [
    ["GameStart", "Loading"],
    ["InProgress", "In Game"],
  ]) {
    await league.setState({ session: null, phase });
    await session.waitFor((text) => document.querySelector("[data-slot=live-status]")?.textContent === text, {
      what: `the ${phase} phase in the title bar`,
      args: [label],
    });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const badge = await session.execute(() => {
      const element = document.querySelector("[data-view=champ-select] [data-slot=import-status]");
      return element ? [element.getAttribute("aria-label"), element.getAttribute("title")] : null;
    });
    assert.deepEqual(badge, ["Runes and summoner spells: Imported", "Runes: Imported.\nSummoner spells: Imported."], phase);
  }
  const after = (await league.log({ kind: "http" })).filter((entry) => entry.method !== "GET").length;
  assert.equal(after, written);
});
