// One key of a store file mirrored in memory. The key is read once in the background; every
// change waits for that read, so a change made before the file was read lands on top of the
// stored value instead of being overwritten by it. Each change is saved at once rather than left
// to the store's autosave, which tells nobody when it fails: a change that cannot be written
// stays in memory for the rest of the run, and whoever made the stored value hears of it.
import { useSyncExternalStore } from "react";
import type { Json } from "../bridge/commands";
import type { Store } from "../bridge/plugins/store";

export interface StoredValue<T> {
  get(): T;
  // Resolves once the value is saved under its key; a failed write rejects (and, when the caller
  // does not wait, reaches the page's global capture of unhandled failures). Either way the value
  // in memory is the new one.
  set(value: T): Promise<void>;
  update(change: (current: T) => T): Promise<void>;
  readonly hydration: Promise<void>;
  subscribe(callback: () => void): () => void;
  onChange(listener: (value: T) => void): () => void;
}

// How a stored value that is present (not null) becomes the current one: the key's shape check,
// which keeps what fits. Undefined keeps the initial value, for a stored value of the wrong shape.
// Reading never writes: the file keeps what it holds until the page changes the key.
export type Merge<T> = (initial: T, stored: Json) => T | undefined;

// Told of every write that fails, once per failing save, before the change's promise rejects.
export type WriteFailureListener = (error: unknown) => void;

export function createStoredValue<T>(
  store: Promise<Store>,
  key: string,
  initial: T,
  merge: Merge<T>,
  onWriteFailure?: WriteFailureListener,
): StoredValue<T> {
  let current = initial;
  const subscribers = new Set<() => void>();
  const listeners = new Set<(value: T) => void>();

  const tell = () => {
    for (const callback of [...subscribers]) callback();
    for (const listener of [...listeners]) listener(current);
  };

  const hydration = (async () => {
    try {
      const stored = await (await store).get(key);
      if (stored === undefined || stored === null) return;
      const next = merge(initial, stored);
      if (next === undefined) return;
      current = next;
    } catch {
      // An unreadable file leaves the initial value; nothing is reported.
      return;
    }
    tell();
  })();

  const set = async (value: T) => {
    await hydration;
    if (Object.is(value, current)) return;
    current = value;
    tell();
    try {
      const file = await store;
      await file.set(key, value as Json);
      await file.save();
    } catch (error) {
      onWriteFailure?.(error);
      throw error;
    }
  };

  return {
    get: () => current,
    set,
    update: async (change) => {
      await hydration;
      await set(change(current));
    },
    hydration,
    subscribe(callback) {
      subscribers.add(callback);
      return () => void subscribers.delete(callback);
    },
    onChange(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

export function useStoredValue<T>(value: StoredValue<T>): T {
  return useSyncExternalStore(value.subscribe, value.get);
}
