// The shell's key-value store: one JSON object per file in the application data directory,
// named by a bare file name such as "settings.json". Writes reach the disk atomically; with
// autosave on (the default) shortly after each change.
import { invoke, type Json } from "../commands";

export class Store {
  constructor(
    readonly path: string,
    readonly rid: number,
  ) {}

  set(key: string, value: Json): Promise<null> {
    return invoke("plugin:store|set", { rid: this.rid, key, value });
  }

  // The stored value, or undefined when the key is absent (a stored null reads as null).
  async get<T extends Json>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke("plugin:store|get", { rid: this.rid, key });
    return exists ? (value as T) : undefined;
  }

  has(key: string): Promise<boolean> {
    return invoke("plugin:store|has", { rid: this.rid, key });
  }

  // Whether the key existed.
  delete(key: string): Promise<boolean> {
    return invoke("plugin:store|delete", { rid: this.rid, key });
  }

  clear(): Promise<null> {
    return invoke("plugin:store|clear", { rid: this.rid });
  }

  reset(): Promise<null> {
    return invoke("plugin:store|reset", { rid: this.rid });
  }

  keys(): Promise<string[]> {
    return invoke("plugin:store|keys", { rid: this.rid });
  }

  values(): Promise<Json[]> {
    return invoke("plugin:store|values", { rid: this.rid });
  }

  entries(): Promise<[string, Json][]> {
    return invoke("plugin:store|entries", { rid: this.rid });
  }

  length(): Promise<number> {
    return invoke("plugin:store|length", { rid: this.rid });
  }

  // Reads the file again, dropping changes not yet saved.
  reload(): Promise<null> {
    return invoke("plugin:store|reload", { rid: this.rid });
  }

  // Writes now instead of waiting for the autosave.
  save(): Promise<null> {
    return invoke("plugin:store|save", { rid: this.rid });
  }
}

export interface LoadOptions {
  // true: 100 ms after the last change; a number: that many ms; false: only on save().
  autoSave?: boolean | number;
}

// Opens a store file (an absent file starts empty); the same path always gives the same store.
export async function loadStore(path: string, options: LoadOptions = {}): Promise<Store> {
  const rid = await invoke("plugin:store|load", { path, autoSave: options.autoSave });
  return new Store(path, rid);
}

// The store already opened for this path, or null.
export async function getStore(path: string): Promise<Store | null> {
  const rid = await invoke("plugin:store|get_store", { path });
  return rid === null ? null : new Store(path, rid);
}
