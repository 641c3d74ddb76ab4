// The six routes of the in-memory router. Every view moves to another by path.
import { Route, Routes } from "react-router";
import { ChampSelectView } from "../views/champ-select/champ-select-view";
import { ChampionView } from "../views/champion/champion-view";
import { HomeView } from "../views/home/home-view";
import { ProfileView } from "../views/profile/profile-view";
import { SettingsView } from "../views/settings/settings-view";
import { TierListView } from "../views/tierlist/tierlist-view";

export const ROUTE_PATHS = {
  home: "/",
  profile: "/summoner-profile/:region/:gameName/:tagLine",
  champion: "/champion/:slug/:tier?/:lane?/:region?",
  tierlist: "/tierlist",
  settings: "/settings",
  champSelect: "/champ-select",
} as const;

export function AppRoutes() {
  return (
    <Routes>
      <Route path={ROUTE_PATHS.home} element={<HomeView />} />
      <Route path={ROUTE_PATHS.profile} element={<ProfileView />} />
      <Route path={ROUTE_PATHS.champion} element={<ChampionView />} />
      <Route path={ROUTE_PATHS.tierlist} element={<TierListView />} />
      <Route path={ROUTE_PATHS.settings} element={<SettingsView />} />
      <Route path={ROUTE_PATHS.champSelect} element={<ChampSelectView />} />
    </Routes>
  );
}
