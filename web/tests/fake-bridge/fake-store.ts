// The key-value store plug-in in memory: "files" are JSON objects kept by name; open stores
// hand out resource ids like the shell does. Autosave writes through at once. A file can be made
// to refuse writes, as on a full or read-only disk: its changes stay in the open store, the file
// keeps what it held, and a save fails with the given text.

type Args = Readonly<Record<string, unknown>>;

interface OpenStore {
  path: string;
  rid: number;
  data: Map<string, unknown>;
  autoSave: boolean;
}

const clone = <T>(value: T): T => (value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T));

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A bare file name: no directory part, no "..", no NUL, no backslash.
export function storePathAllowed(path: unknown): path is string {
  return (
    typeof path === "string" &&
    path !== "" &&
    !path.includes("/") &&
    !path.includes("\\") &&
    !path.includes("\0") &&
    !path.includes("..")
  );
}

export class FakeStorePlugin {
  private readonly files = new Map<string, unknown>();
  private readonly byPath = new Map<string, OpenStore>();
  private readonly byRid = new Map<number, OpenStore>();
  private readonly refusing = new Map<string, string>();
  private nextRid = 1;

  constructor(files: Readonly<Record<string, unknown>> = {}, refusing: Readonly<Record<string, string>> = {}) {
    for (const [path, content] of Object.entries(files)) this.files.set(path, clone(content));
    for (const [path, error] of Object.entries(refusing)) this.refusing.set(path, error);
  }

  // From now on the file refuses writes with this text; null writes again.
  refuseWrites(path: string, error: string | null) {
    if (error === null) this.refusing.delete(path);
    else this.refusing.set(path, error);
  }

  // What is "on disk" for a file: undefined when it was never written.
  file(path: string): unknown {
    return clone(this.files.get(path));
  }

  handle(command: string, args: Args): unknown {
    switch (command) {
      case "load":
        return this.load(args);
      case "get_store": {
        const path = this.path(args);
        return this.byPath.get(path)?.rid ?? null;
      }
      default:
        return this.onStore(command, this.store(args), args);
    }
  }

  private path(args: Args): string {
    const { path } = args;
    if (!storePathAllowed(path)) throw `store path not allowed: ${String(path)}`;
    return path;
  }

  private load(args: Args): number {
    const path = this.path(args);
    const open = this.byPath.get(path);
    if (open) return open.rid;
    const content = this.files.get(path);
    if (content !== undefined && !isObject(content)) throw `store ${path} is not a JSON object`;
    const store: OpenStore = {
      path,
      rid: this.nextRid++,
      data: new Map(Object.entries(clone(content ?? {}) as Record<string, unknown>)),
      autoSave: args.autoSave !== false,
    };
    this.byPath.set(path, store);
    this.byRid.set(store.rid, store);
    return store.rid;
  }

  private store(args: Args): OpenStore {
    const store = this.byRid.get(args.rid as number);
    if (!store) throw `store resource ${String(args.rid)} not found`;
    return store;
  }

  private key(args: Args): string {
    if (typeof args.key !== "string") throw "store key must be a string";
    return args.key;
  }

  private write(store: OpenStore) {
    const refused = this.refusing.get(store.path);
    if (refused !== undefined) throw refused;
    this.files.set(store.path, Object.fromEntries(clone([...store.data])));
  }

  // An autosave that fails tells nobody, as the shell's does.
  private changed(store: OpenStore) {
    if (store.autoSave && !this.refusing.has(store.path)) this.write(store);
  }

  private onStore(command: string, store: OpenStore, args: Args): unknown {
    switch (command) {
      case "set":
        store.data.set(this.key(args), clone(args.value ?? null));
        this.changed(store);
        return null;
      case "get": {
        const key = this.key(args);
        return store.data.has(key) ? [clone(store.data.get(key)), true] : [null, false];
      }
      case "has":
        return store.data.has(this.key(args));
      case "delete": {
        const existed = store.data.delete(this.key(args));
        if (existed) this.changed(store);
        return existed;
      }
      case "clear":
      case "reset":
        store.data.clear();
        this.changed(store);
        return null;
      case "keys":
        return [...store.data.keys()];
      case "values":
        return clone([...store.data.values()]);
      case "entries":
        return clone([...store.data.entries()]);
      case "length":
        return store.data.size;
      case "reload": {
        const content = this.files.get(store.path);
        store.data = new Map(Object.entries(isObject(content) ? clone(content) : {}));
        return null;
      }
      case "save":
        this.write(store);
        return null;
      default:
        throw `Command plugin:store|${command} not found`;
    }
  }
}
