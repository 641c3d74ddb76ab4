// The frame of the page: the splash, the title bar, the scroll root with the navigation bar and
// the current view, and the toast area. It starts the account sync, the automatic navigation, the
// update checks and the page views.
import { useEffect, useRef, useState } from "react";
import { useLcuConnected } from "../bridge/live-stores";
import { useAccountSync } from "../persistence/accounts";
import { usePageviews } from "../telemetry/pageviews";
import { useAutoUpdate } from "../telemetry/updates";
import { AppToaster } from "./app-toaster";
import { useAutoNavigation } from "./auto-navigation";
import { ErrorBoundary } from "./error-boundary";
import { NavBar } from "./nav-bar";
import { useReloadGeneration } from "./reload-generation";
import { AppRoutes } from "./routes";
import { useScrollPosition } from "./scroll-position";
import { SplashScreen } from "./splash-screen";
import { TitleBar } from "./title-bar";

export function AppRoot() {
  const generation = useReloadGeneration();
  useAccountSync();
  useAutoNavigation();
  useAutoUpdate();
  usePageviews();
  const connected = useLcuConnected();
  const scrollRoot = useRef<HTMLDivElement>(null);
  useScrollPosition(scrollRoot);

  const [ready, setReady] = useState(false);
  useEffect(() => {
    const frame = requestAnimationFrame(() => setReady(true));
    return () => cancelAnimationFrame(frame);
  }, []);

  return (
    <div data-slot="app" data-lcu-connected={connected} className="flex h-screen flex-col overflow-hidden">
      <SplashScreen ready={ready} />
      <TitleBar />
      <div ref={scrollRoot} data-scroll-root="" className="min-h-0 flex-1 scroll-pt-12 overflow-y-auto">
        <div data-scroll-sentinel="" className="h-px" />
        <NavBar />
        <main className="mx-auto mb-8 w-full max-w-5xl px-4">
          <ErrorBoundary>
            <AppRoutes key={generation} />
          </ErrorBoundary>
        </main>
      </div>
      <AppToaster position="bottom-right" />
    </div>
  );
}
