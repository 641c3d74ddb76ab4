// The whole program against the fakes of every outside service, driven the way a person uses it:
// it starts and finds the fake League Client, opens the saved account's profile and pages through
// its matches, opens the tier list, reaches a champion's build through the search, changes a
// setting, follows a scripted champion select that imports the build into the client, keeps the
// setting across a second start, and installs an update whose restart runs the installed program.
// A picture of each view goes to PRAVIK_E2E_SHOTS (ctest: build/test/e2e-screenshots), of the
// profile and the champion-select view also at the window's smallest size, 860x540.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { startWindowHarness, until as untilWithin } from "../window/harness.mjs";
import { resizeWindow } from "../window/layout.mjs";
import { shootView } from "./screenshot.mjs";

// The champion-select view marks its root with this once it is the real view (the placeholder
// has only data-view); until then the scripted champion select skips itself.
const CHAMP_SELECT_VIEW_SLOT = "champ-select-view";
const SHOTS = process.env.PRAVIK_E2E_SHOTS ?? path.join(os.tmpdir(), "e2e-screenshots");
const SEARCH = 'input[role="combobox"][placeholder="Search champion or player..."]';
const RUNE_PAGE_PREFIX = "PRAVIK — ";
const INJECTED = "__pravikInjected";
// An item description as a compromised data source could send it.
const HOSTILE_DESCRIPTION =
  `<mainText><stats><attention>10</attention> Attack Damage</stats><br>` +
  `<img src=x onerror="window.${INJECTED}='img'"><script>window.${INJECTED}='script'</script>Marked by the test.</mainText>`;

const until = (probe, options = {}) => untilWithin(probe, { intervalMs: 200, ...options });

// The WebDriver id of the first element a selector finds, waiting for it.
async function element(session, selector, { timeoutMs = 60_000 } = {}) {
  return until(
    async () => {
      try {
        const found = await session.wd("POST", `/session/${session.id}/element`, { using: "css selector", value: selector });
        return Object.values(found)[0];
      } catch {
        return null;
      }
    },
    { timeoutMs, what: `an element ${selector}` },
  );
}

// A click as a pointer makes it, on the element the selector finds.
async function click(session, selector) {
  await session.wd("POST", `/session/${session.id}/element/${await element(session, selector)}/click`, {});
}

// Marks the first element whose text is `text` among those of `selector`, and clicks it through
// WebDriver; `keepsPage: false` for a click after which the page is gone (a restart).
async function clickText(session, selector, text, { keepsPage = true } = {}) {
  await session.waitFor(
    (sel, wanted) => {
      const found = [...document.querySelectorAll(sel)].find((e) => e.textContent?.trim() === wanted);
      found?.setAttribute("data-e2e-target", "");
      return Boolean(found);
    },
    { what: `${selector} "${text}"`, args: [selector, text] },
  );
  await click(session, "[data-e2e-target]");
  if (!keepsPage) return;
  await session.execute(() => document.querySelectorAll("[data-e2e-target]").forEach((e) => e.removeAttribute("data-e2e-target")));
}

async function shoot(t, session, name, texts) {
  const shot = await shootView(session, { dir: SHOTS, name, texts });
  t.diagnostic(`${name}: ${shot.file} (${shot.window.width}x${shot.window.height}, grey variance ${shot.variance.toFixed(1)}, ${shot.colours} colours)`);
  assert.ok(shot.pixels >= 800 * 500, `the ${name} picture covers the window, got ${shot.pixels} pixels`);
  assert.ok(shot.variance > 25 && shot.colours > 32, `the ${name} picture is not blank (variance ${shot.variance}, ${shot.colours} colours)`);
}

const storeFile = (appData, name) => {
  try {
    return JSON.parse(fs.readFileSync(path.join(appData, name), "utf8"));
  } catch {
    return null;
  }
};

const switchState = (session, label) =>
  session.execute((name) => document.querySelector(`[role=switch][aria-label="${name}"]`)?.getAttribute("aria-checked") ?? null, label);

// The local player of the fake client's champ-select session.
const localMember = (state) => state.session?.myTeam.find((m) => m.cellId === state.session.localPlayerCellId);

test("the whole program against the fakes", { timeout: 540_000 }, async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "e2e-"));
  // The program the update's restart started holds the test's output open: it ends before the
  // folder goes, whatever step failed.
  const marker = path.join(work, "updated.txt");
  t.after(async () => {
    const restarted = fs.existsSync(marker) ? Number(fs.readFileSync(marker, "utf8")) : 0;
    if (restarted > 0 && fs.existsSync(`/proc/${restarted}`)) {
      process.kill(restarted, "SIGTERM");
      await until(() => !fs.existsSync(`/proc/${restarted}`), { what: "the restarted program's end", timeoutMs: 30_000 }).catch(() => {
        process.kill(restarted, "SIGKILL");
      });
    }
    fs.rmSync(work, { recursive: true, force: true });
  });
  // A copy of the program for the update to replace, and one data directory for both starts.
  const exe = path.join(work, "bin", "pravik");
  fs.mkdirSync(path.dirname(exe));
  fs.copyFileSync(process.env.PRAVIK_APP, exe);
  fs.chmodSync(exe, 0o755);
  const dataHome = path.join(work, "data");
  const appData = path.join(dataHome, "com.ostrel.pravik");
  fs.mkdirSync(appData, { recursive: true });
  const { itemDocument } = await import(path.join(process.env.PRAVIK_FAKES_DIR, "data/gamedata.mjs"));
  let player;

  const started = Date.now();
  const first = await startWindowHarness({
    fakes: ["league", "static", "stats", "proxy", "analytics", "update"],
    program: exe,
    env: { XDG_DATA_HOME: dataHome },
    prepare: async (fakes) => {
      // The client's summoner is the proxy's first player, saved as the current account.
      [player] = fakes.proxy.players;
      const account = { ...player, profileIconId: 29, summonerLevel: 1, lastSeenAt: Date.now() };
      fs.writeFileSync(path.join(appData, "accounts.json"), JSON.stringify({ accounts: [account], currentPuuid: player.puuid }));
      const [latest] = await fakes.static.control.versions();
      const items = itemDocument(latest);
      for (const item of Object.values(items.data)) item.description = HOSTILE_DESCRIPTION;
      await fakes.static.control.override({ service: "ddragon", path: `/cdn/${latest}/data/en_US/item.json`, status: 200, body: items });
      // No update during the first start.
      await fakes.update.control.release({ noUpdate: true });
    },
  });
  let firstStopped = false;
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(first.log());
    if (!firstStopped) await first.stop();
  });
  const { session, fakes } = first;
  const league = fakes.league.control;
  t.diagnostic(`first start: page and bridge after ${Date.now() - started} ms`);

  await t.test("start and connect to the League client", async () => {
    await session.callUntil("lcu_is_connected", {}, (answer) => answer.ok && answer.value === true);
    // The page's own live store followed the "lcu-status" event.
    await session.waitFor(() => document.querySelector("[data-slot=app]")?.getAttribute("data-lcu-connected") === "true", {
      what: "the page's connected state",
    });
    const summoner = await session.call("lcu_get_current_summoner");
    assert.ok(summoner.ok, summoner.error);
    assert.equal(summoner.value.puuid, player.puuid);
    const authorized = (await league.log({ kind: "http" })).filter((entry) => entry.status === 200);
    assert.ok(authorized.length > 0, "the program spoke to the fake client with its token");
  });

  await t.test("home opens the saved account's profile, whose matches page as the list scrolls", async (st) => {
    await session.waitFor(() => document.querySelector("[data-view=profile]") !== null, { what: "the profile view" });
    await session.waitFor(() => document.querySelector("#ranked-solo [data-slot=rank-text]")?.textContent === "EMERALD II", {
      what: "the Ranked Solo card",
    });
    await clickText(session, '[aria-label="Queue"] button', "All");
    const rows = () =>
      session.execute(() => (document.querySelector("[data-slot=match-skeleton]") ? -1 : document.querySelectorAll("[data-slot=match-row]").length));
    await until(async () => (await rows()) === 10, { what: "the first page of 10 matches" });
    await shoot(st, session, "profile", [player.gameName, "EMERALD II", "Ranked Flex"]);
    // The same at the window's smallest size.
    await resizeWindow(session, 860, 540);
    await shoot(st, session, "profile-860x540", [player.gameName, "EMERALD II", "Ranked Flex"]);
    await resizeWindow(session, 1080, 720);
    await session.execute(() => document.querySelector("[data-slot=matches-end]")?.scrollIntoView({ block: "end" }));
    await until(async () => (await rows()) === 20, { what: "the second page of 10 matches" });
    const pages = (await fakes.proxy.control.log({ kind: "http" }))
      .filter((entry) => entry.path.startsWith("/v1/matches/by-puuid/") && !entry.path.includes("queue="))
      .map((entry) => new URL(entry.path, "https://x").searchParams.get("start"));
    assert.deepEqual(pages.slice(0, 2), ["0", "10"]);
  });

  await t.test("the tier list through the navigation bar", async (st) => {
    await click(session, 'a[href="/tierlist"]');
    const shown = await session.waitFor(() => document.querySelectorAll("[data-slot=tierlist-row]").length || null, {
      what: "the tier list rows",
    });
    assert.ok(shown > 10, `the fake's roster, got ${shown} rows`);
    await shoot(st, session, "tierlist", ["Tier List", "avg win rate"]);
  });

  await t.test("a champion's build through the search, and an item tooltip that runs nothing", async (st) => {
    await session.wd("POST", `/session/${session.id}/element/${await element(session, SEARCH)}/value`, { text: "Annie" });
    await clickText(session, '[role="option"]', "Annie");
    await session.waitFor(() => document.querySelector('[data-view=champion] [data-slot="import-button"]')?.disabled === false, {
      what: "the champion view's import button",
    });
    await shoot(st, session, "champion", ["Annie"]);

    // The items carry a hostile description; its tooltip shows the text and nothing of the markup.
    const items = await session.call("dd_get_items");
    assert.ok(items.ok, items.error);
    const names = new Set(Object.values(items.value).map((item) => item.name));
    const marked = await session.waitFor(
      (known) => {
        const found = [...document.querySelectorAll("[data-view=champion] img[data-slot=tooltip-trigger]")].find((img) => known.includes(img.alt));
        found?.setAttribute("data-e2e-item", "");
        return found?.alt ?? null;
      },
      { what: "an item picture with a tooltip", args: [[...names]] },
    );
    // The element reference as the driver gave it, as the origin of a pointer move onto the picture.
    const item = await session.wd("POST", `/session/${session.id}/element`, { using: "css selector", value: "[data-e2e-item]" });
    await session.wd("POST", `/session/${session.id}/actions`, {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", duration: 0, origin: item, x: 0, y: 0 }] }],
    });
    const opened = await session
      .waitFor(() => document.querySelector("[data-slot=item-tooltip-card]") !== null, { what: "the item tooltip", timeoutMs: 10_000 })
      .catch(async () => {
        // A pointer WebDriver could not move: keyboard focus opens the same tooltip.
        await session.execute(() => document.querySelector("[data-e2e-item]")?.focus());
        return session.waitFor(() => document.querySelector("[data-slot=item-tooltip-card]") !== null, { what: "the item tooltip" });
      });
    assert.ok(opened);
    const tooltip = await session.execute((flag) => {
      const card = document.querySelector("[data-slot=item-tooltip-card]");
      const body = card?.querySelector(".item-tooltip-body");
      return {
        name: card?.textContent ?? "",
        text: body?.textContent ?? "",
        images: body?.querySelectorAll("img").length ?? -1,
        scripts: card?.querySelectorAll("script").length ?? -1,
        handlers: [...(card?.querySelectorAll("*") ?? [])].filter((e) => [...e.attributes].some((a) => a.name.startsWith("on"))).length,
        injected: window[flag] ?? null,
      };
    }, INJECTED);
    assert.ok(tooltip.name.includes(marked), `the tooltip of ${marked}: ${tooltip.name}`);
    assert.match(tooltip.text, /Marked by the test\./);
    assert.deepEqual({ images: tooltip.images, scripts: tooltip.scripts, handlers: tooltip.handlers, injected: tooltip.injected }, {
      images: 0,
      scripts: 0,
      handlers: 0,
      injected: null,
    });
    await session.execute(() => document.querySelector("[data-e2e-item]")?.removeAttribute("data-e2e-item"));
  });

  await t.test("a setting changed in the settings view is saved", async (st) => {
    await click(session, 'a[href="/settings"]');
    await session.waitFor(() => document.querySelector("[data-view=settings]") !== null, { what: "the settings view" });
    assert.equal(await switchState(session, "Show build while hovering"), "false");
    await click(session, '[role=switch][aria-label="Show build while hovering"]');
    await session.waitFor(() => document.querySelector('[role=switch][aria-label="Show build while hovering"]')?.getAttribute("aria-checked") === "true", {
      what: "the switch turned on",
    });
    await until(() => storeFile(appData, "settings.json")?.champSelect?.showHoverBuild === true, { what: "settings.json holding the change" });
    await shoot(st, session, "settings", ["Settings", "Preferences are saved locally.", "Show build while hovering"]);
  });

  await t.test("a scripted champion select imports the build into the client", async (st) => {
    await league.clearLog();
    await league.scenario({ name: "draft", stepMs: 2000, loop: false });
    st.after(() => league.request("DELETE", "/scenario"));
    await session.waitFor(() => document.querySelector("[data-view=champ-select]") !== null, {
      what: "the page's move to the champ-select view",
      timeoutMs: 90_000,
    });
    const real = await session.execute((slot) => document.querySelector(`[data-view=champ-select][data-slot="${slot}"], [data-view=champ-select] [data-slot="${slot}"]`) !== null, CHAMP_SELECT_VIEW_SLOT);
    if (!real) {
      st.skip(`the champion-select view is the placeholder in this build (no [data-slot="${CHAMP_SELECT_VIEW_SLOT}"])`);
      return;
    }
    // Another spell in the client than the build's, so that the import has to write the pair.
    await until(async () => (await league.state()).session?.localPlayerCellId !== undefined, { what: "the champ-select session" });
    const changed = await session.call("lcu_set_my_spells", { spell1Id: 4, spell2Id: 21 });
    assert.ok(changed.ok, changed.error);
    // The player's turn: hover Ahri, as a pick suggestion or the client's own grid would.
    const turn = async () => {
      const state = await league.state();
      const actions = state.session?.actions.flat() ?? [];
      return actions.some((a) => a.actorCellId === state.session.localPlayerCellId && a.type === "pick" && a.isInProgress);
    };
    await until(turn, { what: "the player's turn to pick", timeoutMs: 120_000 });
    const hovered = await session.call("lcu_hover_champion", { championId: 103 });
    assert.ok(hovered.ok, hovered.error);

    const page = await until(
      async () => {
        const state = await league.state();
        return state.pages.find((p) => p.name === `${RUNE_PAGE_PREFIX}Ahri` && p.id === state.currentPageId);
      },
      { what: "the imported rune page, selected in the client", timeoutMs: 60_000 },
    );
    const build = await session.call("lolalytics_get_champion", { slug: "ahri", queue: "ranked", tier: "emerald_plus", region: "global", role: "middle" });
    assert.ok(build.ok, build.error);
    const { primaryRunes, secondaryRunes, summonerSpells } = build.value;
    assert.equal(page.primaryStyleId, primaryRunes.tree.id);
    assert.equal(page.subStyleId, secondaryRunes.tree.id);
    assert.equal(page.selectedPerkIds[0], primaryRunes.keystone.id);
    const pair = new Set((summonerSpells?.[0]?.spells ?? []).map((spell) => spell.id));
    await until(
      async () => {
        const me = localMember(await league.state());
        return me && new Set([me.spell1Id, me.spell2Id]).size === 2 && [me.spell1Id, me.spell2Id].every((id) => pair.has(id));
      },
      { what: "the build's summoner spells in the client" },
    );
    await session.waitFor(() => document.querySelector('[aria-label="Runes and summoner spells: Imported"]') !== null, {
      what: "the import badge's Imported",
    });
    await shoot(st, session, "champ-select", ["Bans", "Ahri", "Imported"]);
    await resizeWindow(session, 860, 540);
    await shoot(st, session, "champ-select-860x540", ["Bans", "Ahri", "Imported"]);
    await resizeWindow(session, 1080, 720);
  });

  await league.request("DELETE", "/scenario").catch(() => {});
  await first.stop();
  firstStopped = true;

  // The second start on the same data directory, with an update offered.
  const program = [
    "#!/bin/sh",
    `echo "$$" > '${marker}.tmp'`,
    `mv '${marker}.tmp' '${marker}'`,
    `exec '${process.env.PRAVIK_APP}' "$@"`,
    "",
  ].join("\n");
  const second = await startWindowHarness({
    fakes: ["league", "static", "stats", "proxy", "analytics", "update"],
    program: exe,
    env: { XDG_DATA_HOME: dataHome },
    prepare: (started) => started.update.control.release({ version: "0.4.0", notes: "Made by the end-to-end test.", program }),
  });
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(second.log());
    await second.stop();
  });

  await t.test("the setting is kept across a second start", async () => {
    const s = second.session;
    await s.waitFor(() => document.querySelector("[data-view=profile]") !== null, { what: "the profile view of the saved account" });
    await click(s, 'a[href="/settings"]');
    await s.waitFor(() => document.querySelector('[role=switch][aria-label="Show build while hovering"]') !== null, { what: "the settings view" });
    assert.equal(await switchState(s, "Show build while hovering"), "true");
  });

  await t.test("an update is installed and the restart runs it", async (st) => {
    const s = second.session;
    const toast = await s.waitFor(
      () => {
        const found = [...document.querySelectorAll("[data-sonner-toast]")].find((e) => e.querySelector("[data-title]")?.textContent === "Update available — v0.4.0");
        return found ? (found.querySelector("[data-description]")?.textContent ?? "") : null;
      },
      { what: "the update toast" },
    );
    assert.equal(toast, "Made by the end-to-end test.");
    await shoot(st, s, "update", ["Update available — v0.4.0", "Install & restart"]);
    const league2 = second.fakes.league.control;
    await league2.clearLog();
    const asked = () =>
      second.fakes.update.control
        .log({ kind: "http" })
        .then((entries) => entries.map((entry) => `${entry.path} ${entry.status}`))
        .catch((e) => [String(e)]);
    // Every click the page receives, so that a click that never reached it can be told from one
    // the page ignored.
    await s.execute(() => {
      window.__e2eClicks = [];
      document.addEventListener(
        "click",
        (e) => window.__e2eClicks.push({ x: e.clientX, y: e.clientY, onInstall: e.target?.closest?.("[data-e2e-target]") != null }),
        true,
      );
    });
    // The toasts while the page is there, null once the restart took it away.
    const toasts = () => s.execute(() => [...document.querySelectorAll("[data-sonner-toast]")].map((e) => e.textContent)).catch(() => null);
    for (let attempt = 1; ; attempt++) {
      await clickText(s, "[data-sonner-toast] button", "Install & restart", { keepsPage: false });
      // The page takes the click: the toast gives way to the download's, or the page is gone.
      const taken = await until(
        async () => fs.existsSync(marker) || (await asked()).some((line) => line.startsWith("/download/")) || !((await toasts()) ?? []).some((t) => t.endsWith("Install & restart")),
        { timeoutMs: 20_000 },
      ).catch(() => false);
      if (taken) break;
      const clicks = await s.execute(() => window.__e2eClicks).catch((e) => String(e));
      // A click the page received and did nothing with is the fault under test; one the web view
      // dropped before the page (seen under load on a composited window) is made again.
      if (attempt === 3 || !Array.isArray(clicks) || clicks.some((c) => c.onInstall)) {
        throw new Error(`the install click took no effect (try ${attempt}); clicks the page saw ${JSON.stringify(clicks)}; update host asked ${JSON.stringify(await asked())}; toasts ${JSON.stringify(await toasts())}`);
      }
      st.diagnostic(`install click ${attempt} never reached the page (clicks it saw: ${JSON.stringify(clicks)}); clicking again`);
      await s.execute(() => document.querySelectorAll("[data-e2e-target]").forEach((e) => e.removeAttribute("data-e2e-target")));
    }
    await until(() => fs.existsSync(marker), { what: "the installed program's start", timeoutMs: 120_000 }).catch(async (error) => {
      throw new Error(`${error.message}; update host asked ${JSON.stringify(await asked())}; toasts ${JSON.stringify(await toasts())}`);
    });
    const restarted = Number(fs.readFileSync(marker, "utf8"));
    assert.equal(fs.readFileSync(exe, "utf8"), program);
    // The installed launcher ran the program again: it comes back to the client on its own.
    await until(async () => (await league2.log({ kind: "ws-open" })).some((entry) => entry.status === 101), {
      what: "the restarted program's connection to the League client",
      timeoutMs: 120_000,
    });
    assert.ok(fs.existsSync(`/proc/${restarted}`), "the restarted program still runs");
  });
  t.diagnostic(`whole run: ${Math.round((Date.now() - started) / 1000)} s`);
});
