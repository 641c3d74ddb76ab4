// The two stores that follow the native events. Each starts on its first subscription, once for
// the page's life: it subscribes to its event first and only then reads the starting value, so
// nothing the native side sends after the subscription is lost. Neither is ever torn down.
import { useSyncExternalStore } from "react";
import { track } from "../telemetry/events";
import { invoke, invokeReported } from "./commands";
import { listen } from "./events";
import { IDLE_SNAPSHOT, isLivePhase, sameSnapshot } from "./snapshot";
import type { ChampSelectSnapshot } from "./types";

export interface LiveStore<T> {
  get(): T;
  // Returns the removal of the callback; the store itself keeps running.
  subscribe(onChange: () => void): () => void;
}

function liveStore<T>(read: () => T, start: () => Promise<void>, subscribers: Set<() => void>): LiveStore<T> {
  let started = false;
  return {
    get: read,
    subscribe(onChange) {
      subscribers.add(onChange);
      if (!started) {
        started = true;
        // A failed subscription leaves the store at its value and reaches the global handler.
        void start();
      }
      return () => {
        subscribers.delete(onChange);
      };
    },
  };
}

function notify(subscribers: Set<() => void>) {
  for (const callback of [...subscribers]) callback();
}

export function createLcuStatusStore(): LiveStore<boolean> {
  let connected = false;
  let lastReported: boolean | undefined;
  const subscribers = new Set<() => void>();

  const apply = (value: boolean) => {
    if (value !== lastReported) {
      const previous = lastReported;
      lastReported = value;
      if (value) track("lcu.connected");
      else if (previous === true) track("lcu.disconnected");
    }
    if (value !== connected) {
      connected = value;
      notify(subscribers);
    }
  };

  const start = async () => {
    await listen("lcu-status", ({ payload }) => {
      if (typeof payload === "boolean") apply(payload);
    });
    try {
      apply((await invoke("lcu_is_connected")) === true);
    } catch {
      // The next watcher pass sends the flag anyway.
    }
  };

  return liveStore(() => connected, start, subscribers);
}

export function createChampSelectStore(): LiveStore<ChampSelectSnapshot> {
  let snapshot: ChampSelectSnapshot = IDLE_SNAPSHOT;
  const subscribers = new Set<() => void>();

  const phaseTelemetry = (previous: ChampSelectSnapshot, next: ChampSelectSnapshot) => {
    const was = isLivePhase(previous);
    const is = isLivePhase(next);
    if (!was && is) track("champ_select.entered", { queueId: next.queueId, gameMode: next.gameMode });
    else if (was && !is) track("champ_select.exited");
  };

  const start = async () => {
    await listen("champ-select:update", ({ payload }) => {
      const previous = snapshot;
      snapshot = payload;
      phaseTelemetry(previous, payload);
      notify(subscribers);
    });
    let reply: ChampSelectSnapshot;
    try {
      reply = await invokeReported("lcu_get_champ_select_snapshot");
    } catch {
      return; // already reported by the wrapper
    }
    const previous = snapshot;
    if (reply.phase !== previous.phase) {
      snapshot = reply;
      phaseTelemetry(previous, reply);
      notify(subscribers);
    } else if (!sameSnapshot(reply, previous)) {
      snapshot = reply;
      notify(subscribers);
    }
  };

  return liveStore(() => snapshot, start, subscribers);
}

export const lcuStatusStore = createLcuStatusStore();
export const champSelectStore = createChampSelectStore();

export function useLcuConnected(store: LiveStore<boolean> = lcuStatusStore): boolean {
  return useSyncExternalStore(store.subscribe, store.get);
}

export function useChampSelect(store: LiveStore<ChampSelectSnapshot> = champSelectStore): ChampSelectSnapshot {
  return useSyncExternalStore(store.subscribe, store.get);
}

// One value read from the snapshot, re-rendering its caller only when that value changes: the
// frame of the page needs the phase alone, and re-rendering every view below it for each event
// of a champion select costs a commit of the whole page (and its garbage) per event. The value is
// compared with Object.is, so `select` answers a primitive.
export function useChampSelectValue<T extends string | number | boolean>(
  select: (snapshot: ChampSelectSnapshot) => T,
  store: LiveStore<ChampSelectSnapshot> = champSelectStore,
): T {
  return useSyncExternalStore(store.subscribe, () => select(store.get()));
}
