// The analytics client the page reports through (posthog-js), and the options it starts with.
import posthog from "posthog-js";

export type Properties = Record<string, unknown>;

export interface AnalyticsOptions {
  api_host: string;
  autocapture: false;
  capture_pageview: false;
  disable_session_recording: true;
  persistence: "localStorage";
  person_profiles: "identified_only";
  bootstrap: { distinctID: string };
  // The client fetches no code from the analytics host (the policy would refuse it anyway) and
  // asks for no feature flags, which would send the install id even with telemetry off.
  disable_external_dependency_loading: true;
  advanced_disable_flags: true;
  loaded: () => void;
}

// The part of the client the page uses.
export interface AnalyticsClient {
  init(key: string, options: AnalyticsOptions): unknown;
  register(properties: Properties): void;
  capture(event: string, properties?: Properties): unknown;
  captureException(error: unknown, properties?: Properties): unknown;
  opt_in_capturing(options?: { captureEventName?: string | null | false }): void;
  opt_out_capturing(): void;
}

export function analyticsOptions(host: string, distinctId: string, loaded: () => void): AnalyticsOptions {
  return {
    api_host: host,
    autocapture: false,
    capture_pageview: false,
    disable_session_recording: true,
    persistence: "localStorage",
    person_profiles: "identified_only",
    bootstrap: { distinctID: distinctId },
    disable_external_dependency_loading: true,
    advanced_disable_flags: true,
    loaded,
  };
}

export const posthogClient: AnalyticsClient = posthog;
