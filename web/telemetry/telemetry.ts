// Page telemetry: the install id shared with the native side, the analytics client, the fixed
// properties of every event, scrubbed exceptions and the global capture of unhandled failures.
// Installed as the sink of events.ts, so every module reports through track and captureError.
import { invoke } from "../bridge/commands";
import { errorMessage, pageConfig, type PageConfig } from "../bridge/native";
import type { Store } from "../bridge/plugins/store";
import { pagePersistence } from "../persistence/persistence";
import { PREFERENCE_DEFAULTS, readPreference } from "../persistence/preferences";
import { analyticsOptions, posthogClient, type AnalyticsClient, type Properties } from "./analytics";
import { getAppVersion } from "./app-version";
import { setTelemetrySink, track, type EventProperties, type TelemetrySink } from "./events";
import { archOf, osOf } from "./platform";
import { scrubText } from "./scrub";

export const INSTALL_ID_KEY = "telemetry.install_id";
export const TELEMETRY_KEY = "telemetry";
export const SOURCE = "desktop.frontend";
// Events reported after the start began but before the install id was known wait for it.
const EARLY_LIMIT = 64;

export interface TelemetryDeps {
  settingsStore: () => Promise<Store>;
  client: AnalyticsClient;
  config: () => PageConfig;
  appVersion: () => Promise<string>;
  userAgent: () => string;
  // Where the global failure listeners go.
  target: Pick<Window, "addEventListener">;
  uuid?: () => string;
}

export interface Telemetry extends TelemetrySink {
  init(enabled: boolean): Promise<void>;
  setEnabled(enabled: boolean): void;
}

export function randomUuid(): string {
  if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// The stored install id, or a new one stored and saved at once.
export async function loadInstallId(store: Store, uuid: () => string = randomUuid): Promise<string> {
  const stored = await store.get(INSTALL_ID_KEY);
  if (typeof stored === "string" && stored !== "") return stored;
  const id = uuid();
  try {
    await store.set(INSTALL_ID_KEY, id);
    await store.save();
  } catch {
    // Used for this run even though it may not have reached the file.
  }
  return id;
}

function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(errorMessage(value));
}

// A copy that carries no Riot ID, long id or address in its message or stack.
export function scrubbedError(value: unknown): Error {
  const source = asError(value);
  const scrubbed = new Error(scrubText(source.message));
  scrubbed.name = source.name;
  if (source.stack) scrubbed.stack = scrubText(source.stack);
  return scrubbed;
}

type Early = { kind: "event"; event: string; properties?: EventProperties } | { kind: "error"; error: Error; properties?: EventProperties };

export function createTelemetry(deps: TelemetryDeps): Telemetry {
  let started = false;
  let enabled = false;
  // Set once the client has been started with the install id.
  let client: AnalyticsClient | null = null;
  let early: Early[] | null = null;

  const send = (item: Early) => {
    if (!client) return;
    if (item.kind === "event") client.capture(item.event, item.properties as Properties | undefined);
    else client.captureException(item.error, item.properties as Properties | undefined);
  };

  const report = (item: Early) => {
    if (!started || !enabled) return;
    if (client) send(item);
    else if (early && early.length < EARLY_LIMIT) early.push(item);
  };

  const flushEarly = () => {
    const waiting = early ?? [];
    early = null;
    if (enabled) waiting.forEach(send);
  };

  const captureError = (error: unknown, properties?: EventProperties) => {
    if (!started || !enabled) return;
    report({ kind: "error", error: scrubbedError(error), properties });
  };

  const installListeners = () => {
    deps.target.addEventListener("error", (event: ErrorEvent) => {
      captureError(event.error ?? new Error(event.message), {
        source_handler: "window.error",
        filename: event.filename,
        lineno: event.lineno,
        colno: event.colno,
      });
    });
    deps.target.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
      captureError(event.reason, { source_handler: "unhandledrejection" });
    });
  };

  const startClient = (installId: string) => {
    const { analyticsHost, analyticsKey } = deps.config();
    if (!analyticsHost || !analyticsKey) {
      console.warn("[telemetry] no analytics host or key: page events stay on this machine");
      early = null;
      return;
    }
    const analytics = deps.client;
    analytics.init(
      analyticsKey,
      analyticsOptions(analyticsHost, installId, () => {
        if (!enabled) analytics.opt_out_capturing();
      }),
    );
    client = analytics;
  };

  const init = async (on: boolean) => {
    if (started) return;
    started = true;
    enabled = on;
    early = [];
    let installId: string;
    try {
      installId = await loadInstallId(await deps.settingsStore(), deps.uuid);
    } catch {
      installId = (deps.uuid ?? randomUuid)();
    }
    startClient(installId);
    await invoke("telemetry_set_install_id", { id: installId }).catch(() => undefined);
    await invoke("telemetry_set_enabled", { enabled }).catch(() => undefined);
    try {
      const version = await deps.appVersion();
      const userAgent = deps.userAgent();
      client?.register({ source: SOURCE, app_version: version, os: osOf(userAgent), os_arch: archOf(userAgent) });
      installListeners();
    } finally {
      // Without the version the start stops here; what waited still goes, without fixed properties.
      flushEarly();
    }
  };

  const setEnabled = (on: boolean) => {
    enabled = on;
    if (!started) return;
    if (on) {
      client?.opt_in_capturing({ captureEventName: false });
    } else {
      early = early && [];
      // Straight through the client: track would already drop it.
      client?.capture("settings.telemetry_toggled", { enabled: false });
      client?.opt_out_capturing();
    }
    invoke("telemetry_set_enabled", { enabled: on }).catch(() => undefined);
  };

  return {
    init,
    setEnabled,
    track: (event, properties) => report({ kind: "event", event, properties }),
    captureError,
  };
}

let page: Telemetry | null = null;

function pageTelemetry(): Telemetry {
  if (!page) {
    page = createTelemetry({
      settingsStore: () => pagePersistence().settingsStore,
      client: posthogClient,
      config: pageConfig,
      appVersion: getAppVersion,
      userAgent: () => navigator.userAgent,
      target: window,
    });
    setTelemetrySink(page);
  }
  return page;
}

export function initTelemetry(enabled: boolean): Promise<void> {
  return pageTelemetry().init(enabled);
}

export function setTelemetryEnabled(enabled: boolean): void {
  pageTelemetry().setEnabled(enabled);
}

// The start of page telemetry, from the page's start; it runs on in the background.
export async function startTelemetry(init: (enabled: boolean) => Promise<void>, settingsStore: Promise<Store>): Promise<void> {
  try {
    let enabled = true;
    try {
      const stored = await (await settingsStore).get(TELEMETRY_KEY);
      const telemetry = stored === undefined ? undefined : readPreference("telemetry", PREFERENCE_DEFAULTS.telemetry, stored);
      if (telemetry) enabled = telemetry.enabled;
    } catch {
      // Unreadable: telemetry stays on, as by default.
    }
    await init(enabled);
    track("app.launched");
  } catch (error) {
    console.warn("[telemetry] init failed", error);
  }
}

export function startPageTelemetry(): Promise<void> {
  return startTelemetry(initTelemetry, pagePersistence().settingsStore);
}
