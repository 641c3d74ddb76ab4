// The six routes of the in-memory router. Every view moves to another by path.
import type { ReactNode } from "react";
import { Route, Routes, useParams } from "react-router";
import { ChampSelectView } from "../views/champ-select/champ-select-view";
import { CHAMPION_ROUTE, ChampionBuildView } from "../views/champion";
import { HomeView } from "../views/profile/home-view";
import { SummonerProfileView } from "../views/profile/profile-view";
import { SettingsView } from "../views/settings/settings-view";
import { TierListView } from "../views/tierlist/tierlist-view";

export const ROUTE_PATHS = {
  home: "/",
  profile: "/summoner-profile/:region/:gameName/:tagLine",
  champion: CHAMPION_ROUTE,
  tierlist: "/tierlist",
  settings: "/settings",
  champSelect: "/champ-select",
} as const;

// Marks the view on show, so tests and styles find it whichever state the view itself renders.
function ViewRoot({ name, children }: { name: string; children: ReactNode }) {
  return <div data-view={name}>{children}</div>;
}

function ProfileRoute() {
  const { region = "", gameName = "", tagLine = "" } = useParams();
  return (
    <div data-view="profile" data-region={region} data-game-name={gameName} data-tag-line={tagLine}>
      <SummonerProfileView />
    </div>
  );
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path={ROUTE_PATHS.home} element={<ViewRoot name="home"><HomeView /></ViewRoot>} />
      <Route path={ROUTE_PATHS.profile} element={<ProfileRoute />} />
      <Route path={ROUTE_PATHS.champion} element={<ViewRoot name="champion"><ChampionBuildView /></ViewRoot>} />
      <Route path={ROUTE_PATHS.tierlist} element={<ViewRoot name="tierlist"><TierListView /></ViewRoot>} />
      <Route path={ROUTE_PATHS.settings} element={<SettingsView />} />
      <Route path={ROUTE_PATHS.champSelect} element={<ChampSelectView />} />
    </Routes>
  );
}
