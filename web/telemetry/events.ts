// The page's reporting calls. Every other module reports through these and never through the
// analytics client itself. The page telemetry (telemetry.ts) installs itself as the sink; until
// then, and while telemetry is off, they drop what they are given.
import { errorMessage } from "../bridge/native";
import { redactIdentifiers, type PlayerIdentifier } from "./scrub";

export type { PlayerIdentifier } from "./scrub";

export type EventProperties = Readonly<Record<string, unknown>>;

export interface TelemetrySink {
  track(event: string, properties?: EventProperties): void;
  captureError(error: unknown, properties?: EventProperties): void;
}

let sink: TelemetrySink | null = null;

// Installed once by the telemetry start; tests install a recorder. Returns the previous sink.
export function setTelemetrySink(next: TelemetrySink | null): TelemetrySink | null {
  const previous = sink;
  sink = next;
  return previous;
}

// Reporting never fails towards its caller.
export function track(event: string, properties?: EventProperties): void {
  try {
    sink?.track(event, properties);
  } catch (error) {
    console.warn("[telemetry] track failed", error);
  }
}

// The failure without any spelling of the player's name, tag or puuid, in its message and stack.
function withoutPlayer(error: unknown, player: readonly PlayerIdentifier[]): unknown {
  if (!(error instanceof Error)) return redactIdentifiers(errorMessage(error), player);
  const copy = new Error(redactIdentifiers(error.message, player));
  copy.name = error.name;
  copy.stack = error.stack === undefined ? undefined : redactIdentifiers(error.stack, player);
  return copy;
}

// `player`: the identifiers of the player the failed call was about; the report leaves them out.
export function captureError(error: unknown, properties?: EventProperties, player: readonly PlayerIdentifier[] = []): void {
  try {
    sink?.captureError(player.length > 0 ? withoutPlayer(error, player) : error, properties);
  } catch (failure) {
    console.warn("[telemetry] capture failed", failure);
  }
}

// An error line on the console and the same failure as an exception, under its scope.
export function logError(scope: string, message: string, extra?: EventProperties): void {
  console.error(`[${scope}]`, message, extra ?? "");
  captureError(new Error(`[${scope}] ${message}`), { scope, ...extra });
}
