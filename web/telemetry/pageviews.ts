// A "$pageview" event for every route path the page shows, the first one included.
import { useEffect } from "react";
import { useLocation } from "react-router";
import { track } from "./events";
import { scrubPagePath } from "./scrub";

export const PAGE_URL_PREFIX = "app://desktop";

// Tried in order against the route path.
export const PAGE_NAMES: readonly [(path: string) => boolean, string][] = [
  [(path) => path === "/", "home"],
  [(path) => path.startsWith("/summoner-profile/"), "summoner-profile"],
  [(path) => path.startsWith("/champion/"), "champion-detail"],
  [(path) => path === "/tierlist", "tierlist"],
  [(path) => path === "/champ-select", "champ-select"],
  [(path) => path === "/settings", "settings"],
];

export function pageName(path: string): string {
  return PAGE_NAMES.find(([matches]) => matches(path))?.[1] ?? "unknown";
}

export function pageviewProperties(path: string) {
  const sent = scrubPagePath(path);
  return { $current_url: `${PAGE_URL_PREFIX}${sent}`, page: pageName(path), pathname: sent };
}

export function usePageviews(): void {
  const { pathname } = useLocation();
  useEffect(() => {
    track("$pageview", pageviewProperties(pathname));
  }, [pathname]);
}
