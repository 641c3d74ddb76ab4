import { useLayoutEffect, useRef, type DependencyList } from "react";

// Shrinks an element's text until it fits its parent's width: the largest size first, then
// max(smallest, parent width / content width × largest). Runs when the dependencies change and
// when the parent changes size.
// The sizes are read where the browser has laid the page out anyway (a resize observer's first
// report comes after layout, before paint), never in the middle of a render, where reading them
// would make the browser lay out the whole page once more for every change.
export function useFitText<T extends HTMLElement>(deps: DependencyList, largest = 18, smallest = 12) {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    const parent = element?.parentElement;
    if (!element || !parent) return;
    let size = largest;
    element.style.fontSize = `${largest}px`;
    const fit = () => {
      // A parent that changed size while the text was shrunk: measured again at the largest size.
      if (size !== largest) {
        size = largest;
        element.style.fontSize = `${largest}px`;
      }
      const available = parent.clientWidth;
      const needed = element.scrollWidth;
      if (needed > available && needed > 0) {
        size = Math.max(smallest, (available / needed) * largest);
        element.style.fontSize = `${size}px`;
      }
    };
    if (typeof ResizeObserver === "undefined") {
      fit();
      return;
    }
    // It reports the parent once as soon as it watches it, then on every change of its size.
    const observer = new ResizeObserver(fit);
    observer.observe(parent);
    return () => observer.disconnect();
    // The caller's dependencies decide when the text may have changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...deps, largest, smallest]);
  return ref;
}
