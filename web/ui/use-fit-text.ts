import { useLayoutEffect, useRef, type DependencyList } from "react";

// Shrinks an element's text until it fits its parent's width: the largest size first, then
// max(smallest, parent width / content width × largest). Runs when the dependencies change and
// when the parent changes size.
export function useFitText<T extends HTMLElement>(deps: DependencyList, largest = 18, smallest = 12) {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    const parent = element?.parentElement;
    if (!element || !parent) return;
    const fit = () => {
      element.style.fontSize = `${largest}px`;
      const available = parent.clientWidth;
      const needed = element.scrollWidth;
      if (needed > available && needed > 0) {
        element.style.fontSize = `${Math.max(smallest, (available / needed) * largest)}px`;
      }
    };
    fit();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(fit);
    observer.observe(parent);
    return () => observer.disconnect();
    // The caller's dependencies decide when the text may have changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, largest, smallest]);
  return ref;
}
