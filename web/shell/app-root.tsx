// The window's content until the shell and its views arrive: the title area the overlay title
// bar leaves to the page, the wordmark, and the League client link as the live store sees it;
// the update flow, the page views and the toast area already run.
import { useLcuConnected } from "../bridge/live-stores";
import { usePageviews } from "../telemetry/pageviews";
import { useAutoUpdate } from "../telemetry/updates";
import { Wordmark } from "../ui/brand";
import { AppToaster } from "./app-toaster";

export function AppRoot() {
  const connected = useLcuConnected();
  useAutoUpdate();
  usePageviews();
  return (
    <main data-slot="app" data-lcu-connected={connected} className="flex h-full flex-col">
      <header data-slot="title-area" className="h-8 shrink-0" />
      <section className="flex flex-1 flex-col items-center justify-center gap-4">
        <h1>
          <Wordmark size="xl" />
        </h1>
        <p data-slot="lcu-status" className="text-sm text-muted-foreground">
          {connected ? "League client connected" : "League client not found"}
        </p>
      </section>
      <AppToaster position="bottom-right" />
    </main>
  );
}
