// A function whose identity never changes and that calls the latest `callback`, so that a
// memoised child keeps being skipped while its parent re-renders with a new closure. Meant for
// event handlers: it is not to be called during render.
import { useCallback, useLayoutEffect, useRef } from "react";

export function useStableCallback<A extends unknown[], R>(callback: (...args: A) => R): (...args: A) => R {
  const latest = useRef(callback);
  useLayoutEffect(() => {
    latest.current = callback;
  });
  return useCallback((...args: A) => latest.current(...args), []);
}
