// The two native events the page follows, with their payloads.
import { listenNative, type NativeEvent, type Unlisten } from "./native";
import type { ChampSelectSnapshot } from "./types";

export interface EventMap {
  "lcu-status": boolean;
  "champ-select:update": ChampSelectSnapshot;
}

export type EventName = keyof EventMap;

export function listen<K extends EventName>(
  event: K,
  handler: (event: NativeEvent<EventMap[K]>) => void,
): Promise<Unlisten> {
  return listenNative(event, handler);
}
