import { useState } from "react";

// A value that starts from a default and returns to it whenever the basis changes, without the
// component that holds it being built again.
export function useResettable<T>(initial: T, basis: string): [T, (value: T) => void] {
  const [state, setState] = useState({ basis, value: initial });
  let current = state;
  if (current.basis !== basis) {
    current = { basis, value: initial };
    setState(current);
  }
  return [current.value, (value) => setState({ basis, value })];
}
