// The start of the page, in this order: the store files (their values start reading at once), the
// reserved keys, the telemetry start (in the background), the debug forwarding, the watch on endless
// motion out of view, then the providers and the root, rendered into the body.
import { createRoot } from "react-dom/client";
import "../ui/theme.css";
import { forwardDebugSetting } from "../persistence/debug-forwarding";
import { pagePersistence } from "../persistence/persistence";
import { startPageTelemetry } from "../telemetry/telemetry";
import { stopEndlessMotionOutOfView } from "../ui/offscreen-motion";
import { AppRoot } from "./app-root";
import { Providers } from "./providers";
import { blockReservedKeys } from "./reserved-keys";

const persistence = pagePersistence();
blockReservedKeys();
void startPageTelemetry();
forwardDebugSetting(persistence.preferences.debug);
stopEndlessMotionOutOfView();

createRoot(document.body).render(
  <Providers>
    <AppRoot />
  </Providers>,
);
