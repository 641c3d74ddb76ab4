// The update flow: a check 3 s after start and every 6 hours while automatic updates are on, the
// announcement of a newer version once per run, download, verification and installation through
// the shell's updater, the restart, and at the next start the report of the completed upgrade.
import { useEffect } from "react";
import { toast } from "sonner";
import { errorMessage } from "../bridge/native";
import { checkForUpdate, type Update } from "../bridge/plugins/updater";
import { relaunch } from "../bridge/plugins/process";
import type { Store } from "../bridge/plugins/store";
import { pagePersistence } from "../persistence/persistence";
import { useAutoUpdateSettings } from "../persistence/settings";
import { getAppVersion } from "./app-version";
import { logError, track } from "./events";

export const FIRST_CHECK_DELAY_MS = 3_000;
export const UPDATE_CHECK_INTERVAL_MS = 360 * 60_000;
export const LAST_LAUNCHED_VERSION_KEY = "app.last_launched_version";
export const DEFAULT_RELEASE_NOTES = "A new version of PRAVIK is ready.";

// The toasts the flow raises (sonner's in the page).
export interface UpdateToasts {
  message(title: string, options: { description: string; duration: number; action: { label: string; onClick: () => void } }): unknown;
  success(title: string, options?: { id?: string | number }): unknown;
  error(title: string, options: { id?: string | number; description: string }): unknown;
  loading(title: string): string | number;
}

export interface UpdateFlowDeps {
  settingsStore: () => Promise<Store>;
  appVersion: () => Promise<string>;
  check: () => Promise<Update | null>;
  restart: () => Promise<unknown>;
  toasts: UpdateToasts;
}

export interface UpdateFlow {
  checkForUpdates(options?: { silent?: boolean }): Promise<void>;
  detectUpgrade(): Promise<void>;
}

interface RunningCheck {
  done: Promise<void>;
  // Cleared when a check asked for by hand joins a silent one: its outcome is then shown.
  silent: boolean;
}

export function createUpdateFlow(deps: UpdateFlowDeps): UpdateFlow {
  let runningCheck: RunningCheck | null = null;
  // From the first press of "Install & restart" until the install fails; a successful one ends
  // the page with the restart.
  let installing = false;
  let lastAnnounced: string | null = null;
  let detected = false;
  const { toasts } = deps;

  const installUpdate = async (update: Update) => {
    if (installing) return;
    installing = true;
    const id = toasts.loading(`Downloading v${update.version}…`);
    const running = await deps.appVersion().catch(() => update.currentVersion);
    const failed = (stage: "download" | "install", error: unknown) => {
      installing = false;
      const message = errorMessage(error);
      track("update.failed", { stage, message });
      toasts.error("Update failed", { id, description: message });
    };
    track("update.install_started", { from_version: running, to_version: update.version });
    try {
      await update.downloadAndInstall();
    } catch (error) {
      failed("download", error);
      return;
    }
    toasts.success("Update installed — restarting.", { id });
    // On success the restart never answers: the page ends.
    await deps.restart().catch((error: unknown) => failed("install", error));
  };

  const announceUpdate = (update: Update) => {
    if (lastAnnounced === update.version) return;
    lastAnnounced = update.version;
    // Release notes are plain text: sonner shows a string as text, never as markup.
    const notes = update.body?.trim() ?? "";
    toasts.message(`Update available — v${update.version}`, {
      description: notes === "" ? DEFAULT_RELEASE_NOTES : notes,
      duration: Infinity,
      action: { label: "Install & restart", onClick: () => void installUpdate(update) },
    });
  };

  const runCheck = async (check: RunningCheck) => {
    try {
      const update = await deps.check();
      track("update.check_completed", { available: update !== null, version: update?.version ?? null });
      if (update) announceUpdate(update);
      else if (!check.silent) toasts.success("You're on the latest version.");
    } catch (error) {
      const message = errorMessage(error);
      track("update.failed", { stage: "check", message });
      if (check.silent) console.warn("[updater] check failed", error);
      else toasts.error("Update check failed", { description: message });
    } finally {
      runningCheck = null;
    }
  };

  return {
    // One check at a time: a further call waits for the running one, and one asked for by hand
    // shows that check's outcome even when it was started silently.
    checkForUpdates({ silent = false } = {}) {
      if (runningCheck) {
        if (!silent) runningCheck.silent = false;
        return runningCheck.done;
      }
      const check: RunningCheck = { done: Promise.resolve(), silent };
      runningCheck = check;
      check.done = runCheck(check);
      return check.done;
    },

    async detectUpgrade() {
      if (detected) return;
      detected = true;
      try {
        const store = await deps.settingsStore();
        const previous = await store.get(LAST_LAUNCHED_VERSION_KEY);
        const running = await deps.appVersion();
        if (typeof previous === "string" && previous !== running) {
          track("update.installed", { from_version: previous, to_version: running });
        }
        if (previous !== running) {
          await store.set(LAST_LAUNCHED_VERSION_KEY, running);
          await store.save();
        }
      } catch (error) {
        logError("updater", "upgrade detection failed", { error: errorMessage(error) });
      }
    },
  };
}

const sonnerToasts: UpdateToasts = {
  message: (title, options) => toast(title, options),
  success: (title, options) => toast.success(title, options),
  error: (title, options) => toast.error(title, options),
  loading: (title) => toast.loading(title),
};

let page: UpdateFlow | null = null;

function pageUpdateFlow(): UpdateFlow {
  page ??= createUpdateFlow({
    settingsStore: () => pagePersistence().settingsStore,
    appVersion: getAppVersion,
    check: checkForUpdate,
    restart: relaunch,
    toasts: sonnerToasts,
  });
  return page;
}

// Tests only.
export function resetPageUpdateFlow(): void {
  page = null;
}

export function checkForUpdates(options?: { silent?: boolean }): Promise<void> {
  return pageUpdateFlow().checkForUpdates(options);
}

// Mounted once by the application root.
export function useAutoUpdate(): void {
  const { enabled } = useAutoUpdateSettings();
  useEffect(() => {
    void pageUpdateFlow().detectUpgrade();
  }, []);
  useEffect(() => {
    if (!enabled) return;
    const check = () => {
      if (useAutoUpdateSettings.read().enabled) void checkForUpdates({ silent: true });
    };
    const first = setTimeout(check, FIRST_CHECK_DELAY_MS);
    const every = setInterval(check, UPDATE_CHECK_INTERVAL_MS);
    return () => {
      clearTimeout(first);
      clearInterval(every);
    };
  }, [enabled]);
}
