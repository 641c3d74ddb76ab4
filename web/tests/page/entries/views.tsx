// The tier list, home and profile views at the route given by ?path=, over the fake bridge, with
// what they report kept in window.__VIEWS__, the settings changed through window.__VIEWS_CONTROL__,
// and where the router went shown in [data-testid=location].
import "./install-fake";
import { createRoot } from "react-dom/client";
import { Route, Routes, useLocation, useNavigationType } from "react-router";
import "../../../ui/theme.css";
import { errorMessage } from "../../../bridge/native";
import { pagePersistence } from "../../../persistence/persistence";
import { Providers } from "../../../shell/providers";
import { setTelemetrySink } from "../../../telemetry/events";
import { HomeView } from "../../../views/profile/home-view";
import { SummonerProfileView } from "../../../views/profile/profile-view";
import { TierListView } from "../../../views/tierlist/tierlist-view";
import type { ViewsControl, ViewsRecord } from "./views-record";

const record: ViewsRecord = { tracked: [], errors: [] };
Object.defineProperty(window, "__VIEWS__", { value: record });
// What the settings view would do: change the default statistics filters.
const control: ViewsControl = {
  updateAutoImport: (patch) => pagePersistence().preferences.autoImport.update((current) => ({ ...current, ...patch })),
};
Object.defineProperty(window, "__VIEWS_CONTROL__", { value: control });
setTelemetrySink({
  track: (event, properties) => record.tracked.push({ event, properties: properties ?? {} }),
  captureError: (error, properties) => record.errors.push({ error: errorMessage(error), properties: properties ?? {} }),
});

function Location() {
  const location = useLocation();
  const navigation = useNavigationType();
  return (
    <output data-testid="location" data-navigation={navigation}>
      {location.pathname}
    </output>
  );
}

createRoot(document.body).render(
  <Providers initialPath={new URLSearchParams(location.search).get("path") ?? "/"}>
    <Location />
    <main className="mx-auto max-w-5xl px-4">
      <Routes>
        <Route path="/" element={<HomeView />} />
        <Route path="/summoner-profile/:region/:gameName/:tagLine" element={<SummonerProfileView />} />
        <Route path="/tierlist" element={<TierListView />} />
        <Route path="*" element={null} />
      </Routes>
    </main>
  </Providers>,
);
