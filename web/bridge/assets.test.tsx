import { act, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";
import { AssetProvider, assetKey, convertFileSrc, createAssetResolver, useAsset, type AssetResolver } from "./assets";
import type { AssetRequest } from "./types";

afterEach(removeFakeBridge);

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("assetKey", () => {
  it.each<[AssetRequest, string]>([
    [{ type: "ProfileIcon", icon_id: 29 }, "ProfileIcon:29"],
    [{ type: "ChampionIcon", champion_key: "Ahri" }, "ChampionIcon:Ahri"],
    [{ type: "ItemIcon", item_id: 3031 }, "ItemIcon:3031"],
    [{ type: "SummonerSpell", spell_key: "SummonerFlash" }, "SummonerSpell:SummonerFlash"],
    [{ type: "ChampionPassive", filename: "Ahri_P.png" }, "ChampionPassive:Ahri_P.png"],
    [{ type: "ChampionSpellIcon", filename: "AhriQ.png" }, "ChampionSpellIcon:AhriQ.png"],
    [{ type: "ChampionSplash", champion_key: "Ahri", skin_num: 3 }, "ChampionSplash:Ahri:3"],
    [{ type: "ChampionLoading", champion_key: "Ahri", skin_num: 0 }, "ChampionLoading:Ahri:0"],
    [{ type: "RuneIcon", rune_path: "Domination/Electrocute/Electrocute.png" }, "RuneIcon:Domination/Electrocute/Electrocute.png"],
    [{ type: "CdRankedEmblem", tier: "GOLD" }, "CdRankedEmblem:GOLD"],
    [{ type: "CdRankedMiniCrest", tier: "unranked" }, "CdRankedMiniCrest:unranked"],
    [{ type: "CdChampionIcon", champion_id: 103 }, "CdChampionIcon:103"],
    [{ type: "CdChampionSplash", champion_id: 103, skin_id: 103001 }, "CdChampionSplash:103:103001"],
    [{ type: "CdChampionTile", champion_id: 103, skin_id: 103000 }, "CdChampionTile:103:103000"],
    [{ type: "CdGameAsset", path: "/lol-game-data/assets/x.png" }, "CdGameAsset:/lol-game-data/assets/x.png"],
  ])("%o has the key %s", (asset, key) => {
    expect(assetKey(asset)).toBe(key);
  });

  it("turns a cache path into an asset-protocol URL", () => {
    expect(convertFileSrc("/home/a b/.local/share/x#1.png")).toBe(
      "asset://localhost/%2Fhome%2Fa%20b%2F.local%2Fshare%2Fx%231.png",
    );
  });
});

describe("resolveAsset", () => {
  const flash: AssetRequest = { type: "SummonerSpell", spell_key: "SummonerFlash" };

  it("shares one call between concurrent requests and serves the cache afterwards", async () => {
    const fake = installFakeBridge({ answers: { dd_get_asset: { value: "/cache/flash.png" } } });
    const resolver = createAssetResolver();
    const urls = await Promise.all([resolver.resolve(flash), resolver.resolve({ ...flash })]);
    expect(await resolver.resolve(flash)).toBe(convertFileSrc("/cache/flash.png"));
    expect(urls).toStrictEqual([convertFileSrc("/cache/flash.png"), convertFileSrc("/cache/flash.png")]);
    expect(fake.calls("dd_get_asset")).toStrictEqual([
      { seq: 1, name: "dd_get_asset", args: { asset: { type: "SummonerSpell", spell_key: "SummonerFlash" } } },
    ]);
  });

  it("caches nothing on failure, so the next request asks again", async () => {
    const fake = installFakeBridge({
      answers: { dd_get_asset: [{ reject: "Asset fetch returned 404: x" }, { value: "/cache/flash.png" }] },
    });
    const resolver = createAssetResolver();
    await expect(resolver.resolve(flash)).rejects.toBe("Asset fetch returned 404: x");
    expect(resolver.cached(assetKey(flash))).toBeUndefined();
    await expect(resolver.resolve(flash)).resolves.toBe(convertFileSrc("/cache/flash.png"));
    expect(fake.calls("dd_get_asset")).toHaveLength(2);
  });
});

describe("useAsset", () => {
  const icon = (id: number): AssetRequest => ({ type: "ProfileIcon", icon_id: id });

  function Picture({ id }: { id: number | undefined }) {
    const url = useAsset(id === undefined ? undefined : icon(id));
    return <span data-testid={`picture-${id}`}>{url ?? "none"}</span>;
  }

  const withResolver = (resolver: AssetResolver) =>
    function Wrapper({ children }: { children: React.ReactNode }) {
      return <AssetProvider resolver={resolver}>{children}</AssetProvider>;
    };

  it("asks once for two pictures of the same descriptor", async () => {
    const fake = installFakeBridge({ answers: { dd_get_asset: { deferred: true } } });
    const resolver = createAssetResolver();
    render(
      <AssetProvider resolver={resolver}>
        <Picture id={29} />
        <Picture id={29} />
      </AssetProvider>,
    );
    await act(settle);
    const pending = fake.pending("dd_get_asset");
    expect(pending).toHaveLength(1);
    await act(async () => {
      fake.settle(pending[0]!.id, { value: "/cache/29.png" });
      await settle();
    });
    expect(screen.getAllByText(convertFileSrc("/cache/29.png"))).toHaveLength(2);
  });

  it("drops a late reply for a descriptor that is no longer current", async () => {
    const fake = installFakeBridge({ answers: { dd_get_asset: { deferred: true } } });
    const resolver = createAssetResolver();
    const { result, rerender } = renderHook(({ id }: { id: number }) => useAsset(icon(id)), {
      initialProps: { id: 1 },
      wrapper: withResolver(resolver),
    });
    await act(settle);
    rerender({ id: 2 });
    await act(settle);
    const [first, second] = fake.pending("dd_get_asset");
    await act(async () => {
      fake.settle(second!.id, { value: "/cache/2.png" });
      await settle();
    });
    expect(result.current).toBe(convertFileSrc("/cache/2.png"));
    await act(async () => {
      fake.settle(first!.id, { value: "/cache/1.png" });
      await settle();
    });
    expect(result.current).toBe(convertFileSrc("/cache/2.png"));
    // The late reply still fills the cache for whoever asks for it next.
    expect(resolver.cached("ProfileIcon:1")).toBe(convertFileSrc("/cache/1.png"));
  });

  it("keeps the previous picture until the next one arrives, and shows a cached one at once", async () => {
    const fake = installFakeBridge({ answers: { dd_get_asset: { deferred: true } } });
    const resolver = createAssetResolver();
    const { result, rerender } = renderHook(({ id }: { id: number | undefined }) => useAsset(id === undefined ? null : icon(id)), {
      initialProps: { id: 1 as number | undefined },
      wrapper: withResolver(resolver),
    });
    await act(async () => {
      await settle();
      fake.settle(fake.pending()[0]!.id, { value: "/cache/1.png" });
      await settle();
    });
    rerender({ id: 2 });
    await act(settle);
    expect(result.current).toBe(convertFileSrc("/cache/1.png"));
    rerender({ id: 1 });
    expect(result.current).toBe(convertFileSrc("/cache/1.png"));
    rerender({ id: undefined });
    expect(result.current).toBeUndefined();
  });

  it("leaves the value unchanged when the request fails", async () => {
    installFakeBridge({ answers: { dd_get_asset: { reject: "Failed to fetch asset x: timeout" } } });
    const { result } = renderHook(() => useAsset(icon(3)), { wrapper: withResolver(createAssetResolver()) });
    await act(settle);
    expect(result.current).toBeUndefined();
  });

  it("fails outside its provider", () => {
    expect(() => renderHook(() => useAsset(icon(1)))).toThrow("useAsset must be used within <AssetProvider>");
  });
});
