// The identity key of the routes: a new generation discards the current view with all its state
// and builds it again at the same route.
import { useSyncExternalStore } from "react";

let generation = 0;
const callbacks = new Set<() => void>();

export function bumpReloadGeneration(): void {
  generation += 1;
  for (const callback of [...callbacks]) callback();
}

function subscribe(callback: () => void) {
  callbacks.add(callback);
  return () => void callbacks.delete(callback);
}

export function useReloadGeneration(): number {
  return useSyncExternalStore(subscribe, () => generation);
}
