// The shell's bridge object, injected at document start before any page script runs. This file
// is the only place that touches it; everything else goes through `invoke` and `listen`.

export interface NativeEvent<T = unknown> {
  readonly event: string;
  readonly payload: T;
}

export type Unlisten = () => void;

// Set by the shell from its settings, so the page and the content security policy agree on one
// analytics origin. Null when the setting is missing or unusable.
export interface PageConfig {
  readonly analyticsHost: string | null;
  readonly analyticsKey: string | null;
}

export interface NativeBridge {
  invoke(name: string, args: Readonly<Record<string, unknown>>): Promise<unknown>;
  listen(event: string, handler: (event: NativeEvent) => void): Promise<Unlisten>;
  readonly config?: PageConfig;
}

declare global {
  interface Window {
    readonly __PRAVIK__?: NativeBridge;
  }
}

export const BRIDGE_MISSING = "the native bridge is not available";

const NO_CONFIG: PageConfig = Object.freeze({ analyticsHost: null, analyticsKey: null });

// Read on every use, never cached: a test may install its bridge after this module loaded.
function bridge(): NativeBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__PRAVIK__;
}

// The text of a failure: the value itself when it is a text, else its message where it has one.
export function errorMessage(error: unknown): string {
  if (typeof error === "string") return error;
  if (typeof error === "object" && error !== null && "message" in error) {
    const { message } = error as { message: unknown };
    if (typeof message === "string") return message;
  }
  return String(error);
}

// Drops keys whose value is undefined, so the native side sees an optional argument as absent.
export function withoutAbsent(args: Readonly<Record<string, unknown>>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value !== undefined) out[key] = value;
  }
  return out;
}

// One native call. Resolves with the command's JSON result; rejects with a plain text only.
export function invokeNative(name: string, args: Readonly<Record<string, unknown>> = {}): Promise<unknown> {
  const native = bridge();
  if (!native) return Promise.reject(BRIDGE_MISSING);
  let pending: Promise<unknown>;
  try {
    pending = native.invoke(name, withoutAbsent(args));
  } catch (error) {
    return Promise.reject(errorMessage(error));
  }
  return pending.then(
    (value) => value,
    (error: unknown) => Promise.reject(errorMessage(error)),
  );
}

// Subscribes to a native event; resolves once the subscription stands.
export function listenNative<T>(event: string, handler: (event: NativeEvent<T>) => void): Promise<Unlisten> {
  const native = bridge();
  if (!native) return Promise.reject(BRIDGE_MISSING);
  try {
    return native.listen(event, handler as (event: NativeEvent) => void).catch((error: unknown) =>
      Promise.reject(errorMessage(error)),
    );
  } catch (error) {
    return Promise.reject(errorMessage(error));
  }
}

export function pageConfig(): PageConfig {
  return bridge()?.config ?? NO_CONFIG;
}
