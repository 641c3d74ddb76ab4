// The page's reporting calls. Every other module reports through these and never through the
// analytics client itself. The page telemetry (telemetry.ts) installs itself as the sink; until
// then, and while telemetry is off, they drop what they are given.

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

export function captureError(error: unknown, properties?: EventProperties): void {
  try {
    sink?.captureError(error, properties);
  } catch (failure) {
    console.warn("[telemetry] capture failed", failure);
  }
}

// An error line on the console and the same failure as an exception, under its scope.
export function logError(scope: string, message: string, extra?: EventProperties): void {
  console.error(`[${scope}]`, message, extra ?? "");
  captureError(new Error(`[${scope}] ${message}`), { scope, ...extra });
}
