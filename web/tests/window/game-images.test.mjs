// Game images in the real window: dd_get_asset downloads from the fake CDN and mirror into the
// game-data cache, answers the file's path, and that path loads through the asset protocol the way
// the page turns it into a URL.
import assert from "node:assert/strict";
import path from "node:path";
import { test } from "node:test";
import { startWindowHarness } from "./harness.mjs";

const GAME_DATA = "/latest/plugins/rcp-be-lol-game-data/global/default/";

test("images answered by dd_get_asset load through the asset protocol", async (t) => {
  const harness = await startWindowHarness({ fakes: ["static"] });
  t.after(async () => {
    if (process.exitCode || process.env.PRAVIK_TEST_VERBOSE) console.error(harness.log());
    await harness.stop();
  });
  const { session, dataHome } = harness;
  const control = harness.fakes.static.control;
  const cache = path.join(dataHome, "com.ostrel.pravik", "dragon_cache");
  // As the page's bridge does it.
  const assetUrl = (file) => `asset://localhost/${encodeURIComponent(file)}`;
  const requestsFor = async (requestPath) =>
    (await control.log({ kind: "http", path: requestPath })).filter((e) => e.path === requestPath).length;

  const images = [
    {
      asset: { type: "ProfileIcon", icon_id: 29 },
      file: "ddragon/versioned/profileicon/29.png",
      requestPath: "/cdn/14.23.1/img/profileicon/29.png",
    },
    {
      asset: { type: "ChampionSplash", champion_key: "Ahri", skin_num: 0 },
      file: "ddragon/static/splash/Ahri_0.jpg",
      requestPath: "/cdn/img/champion/splash/Ahri_0.jpg",
    },
    {
      asset: { type: "CdRankedMiniCrest", tier: "GOLD" },
      file: "cdragon/ranked-mini-crests/gold.svg",
      requestPath: "/latest/plugins/rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/gold.svg",
    },
    {
      asset: { type: "CdGameAsset", path: "/assets/characters/ahri/hud/icons2d/ahri_q.png" },
      file: "cdragon/game-asset/assets_characters_ahri_hud_icons2d_ahri_q.png",
      requestPath: `${GAME_DATA}assets/characters/ahri/hud/icons2d/ahri_q.png`,
    },
  ];
  for (const { asset, file, requestPath } of images) {
    const first = await session.call("dd_get_asset", { asset });
    assert.deepEqual(first, { ok: true, value: path.join(cache, file) }, asset.type);
    assert.deepEqual(await session.loadImage(assetUrl(first.value)), { loaded: true, width: 16 }, asset.type);
    const second = await session.call("dd_get_asset", { asset });
    assert.deepEqual(second, first, asset.type);
    assert.equal(await requestsFor(requestPath), 1, asset.type);
  }

  // A source without the image: the page gets the text, nothing is stored, nothing loads.
  const missing = await session.call("dd_get_asset", { asset: { type: "CdRankedEmblem", tier: "Wood" } });
  assert.deepEqual(missing, {
    ok: false,
    error: `Asset fetch returned 404 Not Found: ${harness.fakes.static.origins.cdragon}/latest/plugins/rcp-fe-lol-shared-components/global/default/wood.png`,
  });
  assert.deepEqual(await session.loadImage(assetUrl(path.join(cache, "cdragon/ranked-emblems/wood.png"))), { loaded: false });

  // A descriptor that would leave its folder is refused before anything is asked for.
  const before = (await control.log({ kind: "http" })).length;
  const refused = await session.call("dd_get_asset", { asset: { type: "CdGameAsset", path: "../../x.png" } });
  assert.deepEqual(refused, {
    ok: false,
    error:
      'invalid args `asset` for command `dd_get_asset`: invalid value: string "../../x.png", expected a path without "." or ".." pieces',
  });
  assert.equal((await control.log({ kind: "http" })).length, before);
});
