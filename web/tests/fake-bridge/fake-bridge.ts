// A stand-in for the shell's `window.__PRAVIK__` for tests: it records every call with its
// arguments, answers per scenario (a value, a rejection, or deferred until the test settles it),
// emits events, and fakes the shell's plug-ins (an in-memory key-value store among them).
// Used directly by Vitest and, in the page-test bundle only, by the Playwright tests.
import type { NativeBridge, NativeEvent, PageConfig } from "../../bridge/native";
import type { UpdateMetadata } from "../../bridge/commands";
import { IDLE_SNAPSHOT } from "../../bridge/snapshot";
import { FakeStorePlugin } from "./fake-store";

type Args = Readonly<Record<string, unknown>>;

// Answers that survive JSON, so Playwright can hand them across to the page.
export type FakeAnswer = { value: unknown } | { reject: string } | { deferred: true };
// Vitest may also answer with a function of the arguments (its result or rejection is the answer).
export type Answer = FakeAnswer | ((args: Args) => unknown);

export interface FakeScenario {
  // Per command: one answer for every call, or a list used one per call (the last one repeats).
  answers?: Readonly<Record<string, FakeAnswer | readonly FakeAnswer[]>>;
  // Store files present before the page starts, by file name.
  stores?: Readonly<Record<string, unknown>>;
  // Store files that refuse writes from the start, with the text their saves fail with.
  refusingStores?: Readonly<Record<string, string>>;
  config?: Partial<PageConfig>;
  // What the update feed offers; null (the default) when nothing newer exists.
  update?: UpdateMetadata | null;
  maximized?: boolean;
}

export interface RecordedCall {
  seq: number;
  name: string;
  args: Record<string, unknown>;
}

export interface RecordedListen {
  seq: number;
  event: string;
}

export interface PendingCall {
  id: number;
  name: string;
  args: Record<string, unknown>;
}

export interface FakeControl {
  calls(name?: string): RecordedCall[];
  listens(event?: string): RecordedListen[];
  clearCalls(): void;
  // The answer of every later call of `name`, until changed.
  answer(name: string, answer: Answer): void;
  // The answer of the next call of `name` only (queued before the standing answer).
  answerOnce(name: string, answer: Answer): void;
  // Deferred calls not settled yet, oldest first.
  pending(name?: string): PendingCall[];
  settle(id: number, answer: { value: unknown } | { reject: string }): void;
  // Calls every handler of the event with {event, payload}; answers how many there were.
  emit(event: string, payload: unknown): number;
  listenerCount(event: string): number;
  storeFile(path: string): unknown;
  // The store file refuses writes with this text from now on; null lets them through again.
  refuseStoreWrites(path: string, error: string | null): void;
  openedUrls(): string[];
}

export const FAKE_APP = { version: "0.3.0", name: "PRAVIK", identifier: "com.ostrel.pravik" } as const;

const OPENER_SCHEMES = ["http:", "https:", "mailto:", "tel:"];
const NO_ANSWER = Symbol("no answer");

const json = <T>(value: T): T => (value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T));

export function createFakeBridge(scenario: FakeScenario = {}): { bridge: NativeBridge; control: FakeControl } {
  let seq = 0;
  let nextPending = 1;
  let maximized = scenario.maximized ?? false;
  const calls: RecordedCall[] = [];
  const listens: RecordedListen[] = [];
  const standing = new Map<string, Answer>();
  const once = new Map<string, Answer[]>();
  const deferred = new Map<number, PendingCall & { resolve(value: unknown): void; reject(text: string): void }>();
  const handlers = new Map<string, Set<(event: NativeEvent) => void>>();
  const store = new FakeStorePlugin(scenario.stores, scenario.refusingStores);
  const opened: string[] = [];

  for (const [name, answer] of Object.entries(scenario.answers ?? {})) {
    if (Array.isArray(answer)) {
      const list = answer as readonly FakeAnswer[];
      once.set(name, list.slice(0, -1));
      const last = list[list.length - 1];
      if (last) standing.set(name, last);
    } else {
      standing.set(name, answer as FakeAnswer);
    }
  }

  // The shell's own answers where the scenario gives none.
  const builtIn = (name: string, args: Args): unknown => {
    if (name.startsWith("plugin:store|")) return store.handle(name.slice("plugin:store|".length), args);
    switch (name) {
      case "lcu_is_connected":
        return false;
      case "lcu_get_champ_select_snapshot":
        return IDLE_SNAPSHOT;
      case "telemetry_set_install_id":
      case "telemetry_set_enabled":
      case "debug_set_channel":
      case "plugin:window|minimize":
      case "plugin:window|close":
      case "plugin:window|start_dragging":
        return null;
      case "plugin:window|toggle_maximize":
        maximized = !maximized;
        return null;
      case "plugin:window|is_maximized":
        return maximized;
      case "plugin:app|version":
        return FAKE_APP.version;
      case "plugin:app|name":
        return FAKE_APP.name;
      case "plugin:app|identifier":
        return FAKE_APP.identifier;
      case "plugin:opener|open_url": {
        const url = String(args.url);
        const scheme = /^[a-z][a-z0-9+.-]*:/i.exec(url)?.[0].toLowerCase() ?? "";
        if (!OPENER_SCHEMES.includes(scheme)) throw `url not allowed by the opener scope: ${scheme.replace(/:$/, "")}`;
        opened.push(url);
        return null;
      }
      case "plugin:updater|check":
        return scenario.update ?? null;
      case "plugin:updater|download":
      case "plugin:updater|install":
      case "plugin:updater|download_and_install":
        if (!scenario.update || args.rid !== scenario.update.rid) throw `update resource ${String(args.rid)} not found`;
        return null;
      default:
        return NO_ANSWER;
    }
  };

  const answerFor = (name: string): Answer | undefined => {
    const queued = once.get(name);
    if (queued && queued.length > 0) return queued.shift();
    return standing.get(name);
  };

  const invoke = (name: string, args: Readonly<Record<string, unknown>>): Promise<unknown> => {
    const recorded = structuredClone({ ...args });
    calls.push({ seq: ++seq, name, args: recorded });
    const answer = answerFor(name);
    return new Promise((resolve, reject) => {
      const fail = (error: unknown) => reject(typeof error === "string" ? error : String(error));
      if (typeof answer === "function") {
        Promise.resolve()
          .then(() => answer(recorded))
          .then((value) => resolve(json(value)), fail);
      } else if (answer && "deferred" in answer) {
        const id = nextPending++;
        deferred.set(id, { id, name, args: recorded, resolve, reject });
      } else if (answer && "reject" in answer) {
        reject(answer.reject);
      } else if (answer && "value" in answer) {
        resolve(json(answer.value));
      } else if (name === "plugin:process|restart") {
        // A restart never answers: the page ends. It stays pending for the test to see.
        deferred.set(nextPending, { id: nextPending++, name, args: recorded, resolve, reject });
      } else {
        try {
          const value = builtIn(name, recorded);
          if (value === NO_ANSWER) reject(`Command ${name} not found`);
          else resolve(json(value));
        } catch (error) {
          fail(error);
        }
      }
    });
  };

  const listen = (event: string, handler: (event: NativeEvent) => void) => {
    listens.push({ seq: ++seq, event });
    let set = handlers.get(event);
    if (!set) handlers.set(event, (set = new Set()));
    const entry = (e: NativeEvent) => handler(e);
    set.add(entry);
    return Promise.resolve(() => {
      set.delete(entry);
    });
  };

  const config: PageConfig = Object.freeze({ analyticsHost: null, analyticsKey: null, ...scenario.config });
  const bridge: NativeBridge = Object.freeze({ invoke, listen, config });

  const control: FakeControl = {
    calls: (name) => calls.filter((call) => name === undefined || call.name === name).map((call) => structuredClone(call)),
    listens: (event) => listens.filter((entry) => event === undefined || entry.event === event),
    clearCalls: () => {
      calls.length = 0;
      listens.length = 0;
    },
    answer: (name, answer) => standing.set(name, answer),
    answerOnce: (name, answer) => {
      const queued = once.get(name) ?? [];
      queued.push(answer);
      once.set(name, queued);
    },
    pending: (name) =>
      [...deferred.values()]
        .filter((call) => name === undefined || call.name === name)
        .map(({ id, name: callName, args }) => ({ id, name: callName, args })),
    settle: (id, answer) => {
      const call = deferred.get(id);
      if (!call) throw new Error(`no pending call ${id}`);
      deferred.delete(id);
      if ("reject" in answer) call.reject(answer.reject);
      else call.resolve(json(answer.value));
    },
    emit: (event, payload) => {
      const set = handlers.get(event);
      if (!set) return 0;
      const list = [...set];
      for (const handler of list) handler({ event, payload: json(payload) });
      return list.length;
    },
    listenerCount: (event) => handlers.get(event)?.size ?? 0,
    storeFile: (path) => store.file(path),
    refuseStoreWrites: (path, error) => store.refuseWrites(path, error),
    openedUrls: () => [...opened],
  };

  return { bridge, control };
}
