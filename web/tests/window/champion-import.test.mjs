// The champion build view in the real window: the player finds a champion through the title
// bar's search, presses Import, and the fake League Client has the page written and selected.
import assert from "node:assert/strict";
import { test } from "node:test";
import { startWindowHarness } from "./harness.mjs";

// What the import needs of the program; a command it does not know yet skips the test.
const NEEDED = ["lolalytics_list_champions", "lolalytics_get_champion", "lcu_apply_rune_page"];
const SEARCH = 'input[role="combobox"][placeholder="Search champion or player..."]';

async function missingCommand(session) {
  for (const name of NEEDED) {
    const answer = await session.call(name, {});
    if (!answer.ok && answer.error === `Command ${name} not found`) return name;
  }
  return undefined;
}

// One element by CSS selector, as WebDriver sees it, or null.
async function find(session, selector) {
  try {
    const found = await session.wd("POST", `/session/${session.id}/element`, { using: "css selector", value: selector });
    return Object.values(found)[0];
  } catch {
    return null;
  }
}

test("an import from the champion view writes the rune page into the League client", async (t) => {
  const harness = await startWindowHarness({ fakes: ["league", "static", "stats"] });
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(harness.log());
    await harness.stop();
  });
  const { session, fakes } = harness;

  const missing = await missingCommand(session);
  if (missing) return t.skip(`the program has no ${missing} yet`);
  await session.waitFor(() => document.querySelector("[data-slot=app]") !== null, { what: "the page's root" });
  // The champion view is reached through the shell's search; a page without it has no way there.
  let search = null;
  for (const deadline = Date.now() + 20_000; !search && Date.now() < deadline; ) {
    search = await find(session, SEARCH);
    if (!search) await new Promise((resolve) => setTimeout(resolve, 250));
  }
  if (!search) return t.skip("the page has no champion search yet, so the champion view cannot be reached");
  await session.callUntil("lcu_is_connected", {}, (answer) => answer.ok && answer.value === true);

  await session.wd("POST", `/session/${session.id}/element/${search}/value`, { text: "Annie" });
  await session.waitFor(
    () => [...document.querySelectorAll('[role="option"]')].some((o) => o.textContent?.trim() === "Annie"),
    { what: "the champion option" },
  );
  // Marked so that WebDriver clicks it as a pointer would.
  const annie = await session.execute(() => {
    const found = [...document.querySelectorAll('[role="option"]')].find((o) => o.textContent?.trim() === "Annie");
    found?.setAttribute("data-test-target", "annie");
    return Boolean(found);
  });
  assert.ok(annie);
  await session.wd("POST", `/session/${session.id}/element/${await find(session, '[data-test-target="annie"]')}/click`, {});

  const importButton = '[data-slot="import-button"]';
  await session.waitFor((selector) => document.querySelector(selector)?.disabled === false, {
    what: "an enabled import button",
    args: [importButton],
  });
  // The build the view shows is the service's answer for the champion's own lane.
  const build = await session.call("lolalytics_get_champion", { slug: "annie", queue: "ranked", tier: "emerald_plus", region: "global" });
  assert.ok(build.ok, build.error);
  const { primaryRunes, secondaryRunes, statMods } = build.value;
  const expected = [
    primaryRunes.keystone.id,
    ...primaryRunes.runes.slice(0, 3).map((rune) => rune.id),
    ...secondaryRunes.runes.slice(0, 2).map((rune) => rune.id),
    statMods.offense.id,
    statMods.flex.id,
    statMods.defense.id,
  ];

  await session.wd("POST", `/session/${session.id}/element/${await find(session, importButton)}/click`, {});
  await session.waitFor((selector) => document.querySelector(selector)?.dataset.state === "ok", {
    what: "the import's done look",
    args: [importButton],
  });

  const league = fakes.league.control;
  const written = (await league.log({ kind: "http" })).filter(
    (entry) => entry.method === "POST" && entry.path === "/lol-perks/v1/pages" && entry.status < 300,
  );
  assert.equal(written.length, 1);
  assert.deepEqual(written[0].body, {
    name: "PRAVIK — Annie",
    primaryStyleId: primaryRunes.tree.id,
    subStyleId: secondaryRunes.tree.id,
    selectedPerkIds: expected,
  });
  const state = await league.state();
  const page = state.pages.find((p) => p.name === "PRAVIK — Annie");
  assert.ok(page, "the client holds the written page");
  assert.deepEqual(page.selectedPerkIds, expected);
  assert.equal(state.currentPageId, page.id);
});
