import { useCallback, useState } from "react";

// A value that starts from a default and returns to it whenever the basis changes, without the
// component that holds it being built again.
export function useResettable<T>(initial: T, basis: string): [T, (value: T) => void] {
  const [state, setState] = useState({ basis, value: initial });
  let current = state;
  if (current.basis !== basis) {
    current = { basis, value: initial };
    setState(current);
  }
  // The same setter while the basis holds, so that memoised children skip the holder's renders.
  const set = useCallback((value: T) => setState({ basis, value }), [basis]);
  return [current.value, set];
}
