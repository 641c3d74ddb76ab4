// Game images: `dd_get_asset` answers a local file path, which the web view loads through the
// shell's asset protocol. One native call per descriptor at a time; a resolved URL is kept for
// the page's life.
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { invoke } from "./commands";
import type { AssetRequest } from "./types";

type Variant<T extends AssetRequest["type"]> = Extract<AssetRequest, { type: T }>;

// The descriptor's fields in key order, per variant.
const KEY_FIELDS: { [T in AssetRequest["type"]]: readonly Exclude<keyof Variant<T>, "type">[] } = {
  ProfileIcon: ["icon_id"],
  ChampionIcon: ["champion_key"],
  ItemIcon: ["item_id"],
  SummonerSpell: ["spell_key"],
  ChampionPassive: ["filename"],
  ChampionSpellIcon: ["filename"],
  ChampionSplash: ["champion_key", "skin_num"],
  ChampionLoading: ["champion_key", "skin_num"],
  RuneIcon: ["rune_path"],
  CdRankedEmblem: ["tier"],
  CdRankedMiniCrest: ["tier"],
  CdChampionIcon: ["champion_id"],
  CdChampionSplash: ["champion_id", "skin_id"],
  CdChampionTile: ["champion_id", "skin_id"],
  CdGameAsset: ["path"],
};

export function assetKey(asset: AssetRequest): string {
  const fields = KEY_FIELDS[asset.type] as readonly string[];
  const values = fields.map((field) => String((asset as unknown as Record<string, unknown>)[field]));
  return [asset.type, ...values].join(":");
}

// The shell serves a file inside its asset scope at asset://localhost/<encoded absolute path>.
export function convertFileSrc(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

export interface AssetResolver {
  cached(key: string): string | undefined;
  resolve(asset: AssetRequest): Promise<string>;
}

export function createAssetResolver(): AssetResolver {
  const cache = new Map<string, string>();
  const inFlight = new Map<string, Promise<string>>();
  return {
    cached: (key) => cache.get(key),
    resolve(asset) {
      const key = assetKey(asset);
      const hit = cache.get(key);
      if (hit !== undefined) return Promise.resolve(hit);
      const running = inFlight.get(key);
      if (running) return running;
      const pending = invoke("dd_get_asset", { asset })
        .then((path) => {
          const url = convertFileSrc(path);
          cache.set(key, url);
          return url;
        })
        .finally(() => inFlight.delete(key));
      inFlight.set(key, pending);
      return pending;
    },
  };
}

const pageResolver = createAssetResolver();

export function resolveAsset(asset: AssetRequest): Promise<string> {
  return pageResolver.resolve(asset);
}

const AssetContext = createContext<AssetResolver | null>(null);

// Wraps the whole page; tests hand in a resolver of their own.
export function AssetProvider({ children, resolver = pageResolver }: { children: ReactNode; resolver?: AssetResolver }) {
  return <AssetContext.Provider value={resolver}>{children}</AssetContext.Provider>;
}

// The URL of the descriptor's picture, or undefined while unresolved, failed or without one.
// Until a new picture arrives the previous one stays; a reply for a descriptor that is no longer
// the current one is dropped, so a list never shows one row's picture in another.
export function useAsset(asset: AssetRequest | null | undefined): string | undefined {
  const resolver = useContext(AssetContext);
  if (!resolver) throw new Error("useAsset must be used within <AssetProvider>");
  const key = asset ? assetKey(asset) : undefined;
  const [url, setUrl] = useState(() => (key === undefined ? undefined : resolver.cached(key)));
  // Callers build a new descriptor object on every render; only its key matters.
  const descriptor = useMemo(() => asset, [key]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (key === undefined || !descriptor) {
      setUrl(undefined);
      return;
    }
    const hit = resolver.cached(key);
    if (hit !== undefined) {
      setUrl(hit);
      return;
    }
    let current = true;
    resolver.resolve(descriptor).then(
      (resolved) => {
        if (current) setUrl(resolved);
      },
      () => {
        // A failed picture keeps its placeholder; a later request asks again.
      },
    );
    return () => {
      current = false;
    };
  }, [key, descriptor, resolver]);

  return url;
}
