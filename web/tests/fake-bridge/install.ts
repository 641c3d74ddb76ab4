// Vitest helpers: a fresh fake bridge on `window` per test, and a recorder of telemetry calls.
import { resetPagePersistence } from "../../persistence/persistence";
import { resetAppVersion } from "../../telemetry/app-version";
import { setTelemetrySink, type EventProperties } from "../../telemetry/events";
import { resetPageUpdateFlow } from "../../telemetry/updates";
import { createFakeBridge, type FakeControl, type FakeScenario } from "./fake-bridge";

export function installFakeBridge(scenario?: FakeScenario): FakeControl {
  const { bridge, control } = createFakeBridge(scenario);
  Object.defineProperty(window, "__PRAVIK__", { value: bridge, configurable: true });
  return control;
}

// Also drops the page's own persistence and update state, so the next test opens them against
// its own fake.
export function removeFakeBridge(): void {
  Reflect.deleteProperty(window, "__PRAVIK__");
  resetPagePersistence();
  resetAppVersion();
  resetPageUpdateFlow();
}

export interface TelemetryRecord {
  events: { event: string; properties?: EventProperties }[];
  errors: { error: unknown; properties?: EventProperties }[];
  restore(): void;
}

export function recordTelemetry(): TelemetryRecord {
  const record: Omit<TelemetryRecord, "restore"> = { events: [], errors: [] };
  const previous = setTelemetrySink({
    track: (event, properties) => record.events.push(properties === undefined ? { event } : { event, properties }),
    captureError: (error, properties) => record.errors.push({ error, properties }),
  });
  return { ...record, restore: () => void setTelemetrySink(previous) };
}
