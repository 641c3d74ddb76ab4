// The champion build view over the fake bridge, at the route given by ?path= (default
// "/champion/ahri"), with the toast area, the current location and a recorder of what the page
// reports (window.__PRAVIK_TRACKED__).
import "./install-fake";
import { createRoot } from "react-dom/client";
import { Route, Routes, useLocation } from "react-router";
import "../../../ui/theme.css";
import { Providers } from "../../../shell/providers";
import { AppToaster } from "../../../shell/app-toaster";
import { setTelemetrySink, type EventProperties } from "../../../telemetry/events";
import { CHAMPION_ROUTE, ChampionBuildView } from "../../../views/champion";

export interface Tracked {
  event: string;
  properties?: EventProperties | undefined;
}

const tracked: Tracked[] = [];
Object.defineProperty(window, "__PRAVIK_TRACKED__", { value: tracked });
setTelemetrySink({
  track: (event, properties) => tracked.push({ event, properties }),
  captureError: (error, properties) => tracked.push({ event: "$exception", properties: { message: String(error), ...properties } }),
});

function Location() {
  return <output data-testid="location">{useLocation().pathname}</output>;
}

const path = new URLSearchParams(location.search).get("path") ?? "/champion/ahri";

createRoot(document.body).render(
  <Providers initialPath={path}>
    <main className="mx-auto flex max-w-5xl flex-col gap-4 p-4">
      <Location />
      <Routes>
        <Route path={CHAMPION_ROUTE} element={<ChampionBuildView />} />
      </Routes>
    </main>
    <AppToaster position="bottom-right" />
  </Providers>,
);
