// Whether the in-memory history has an entry behind and ahead of the current one. The router does
// not say, so the keys of the locations are followed as the router moves.
import { useEffect, useRef, useState } from "react";
import { NavigationType, useLocation, useNavigationType } from "react-router";

export interface HistoryTrail {
  keys: string[];
  index: number;
}

export function followHistory(trail: HistoryTrail, key: string, type: NavigationType): HistoryTrail {
  if (type === NavigationType.Push) {
    const keys = [...trail.keys.slice(0, trail.index + 1), key];
    return { keys, index: keys.length - 1 };
  }
  if (type === NavigationType.Replace) {
    const keys = [...trail.keys];
    keys[trail.index] = key;
    return { keys, index: trail.index };
  }
  const found = trail.keys.indexOf(key);
  return found === -1 ? trail : { keys: trail.keys, index: found };
}

export function useHistoryAvailability() {
  const { key } = useLocation();
  const type = useNavigationType();
  const trail = useRef<HistoryTrail>({ keys: [key], index: 0 });
  const [availability, setAvailability] = useState({ canGoBack: false, canGoForward: false });
  useEffect(() => {
    const next = followHistory(trail.current, key, type);
    trail.current = next;
    setAvailability({ canGoBack: next.index > 0, canGoForward: next.index < next.keys.length - 1 });
  }, [key, type]);
  return availability;
}
