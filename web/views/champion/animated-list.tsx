// An ordered list whose entries slide to their new places and fade in when new, keyed by a
// motion key each. The first showing, reduced motion and a list out of view animate nothing.
import { Children, useEffect, useLayoutEffect, useRef, type ReactNode } from "react";
import { hiddenFromView, playClassAnimation, reducedMotion, startTransitions, type TransitionStep } from "../../ui/css-motion";

export interface AnimatedListProps {
  // One motion key per child, in the children's order.
  keys: readonly string[];
  children: ReactNode;
  className?: string;
}

interface Place {
  left: number;
  top: number;
}

// Each entry's place within the list (of those `taken`): where the list moves as a whole (a scroll,
// content above it that grows) its entries have not moved.
function placesIn(root: HTMLElement, taken: (entry: HTMLElement) => boolean = () => true): Map<string, Place> {
  const origin = root.getBoundingClientRect();
  const places = new Map<string, Place>();
  for (const entry of root.children) {
    const key = entry instanceof HTMLElement && taken(entry) ? entry.dataset.motionKey : undefined;
    if (key === undefined) continue;
    const { left, top } = entry.getBoundingClientRect();
    places.set(key, { left: left - origin.left, top: top - origin.top });
  }
  return places;
}

const inMotion = (entry: HTMLElement) => entry.style.transition !== "" || entry.classList.contains("list-entry-in");

export function AnimatedList({ keys, children, className }: AnimatedListProps) {
  const list = useRef<HTMLOListElement>(null);
  const positions = useRef(new Map<string, Place>());
  // Stops the motion under way.
  const running = useRef<(() => void)[]>([]);
  const signature = keys.join("\u0000");

  useLayoutEffect(() => {
    const root = list.current;
    if (!root) return;
    // What still moves stops at its end, so that the places below are the entries' own.
    for (const stop of running.current) stop();
    running.current = [];
    const before = positions.current;
    const after = placesIn(root);
    positions.current = after;
    const entries = [...root.children].filter((child): child is HTMLElement => child instanceof HTMLElement);
    if (before.size === 0 || reducedMotion() || hiddenFromView(root)) return;
    const slides: TransitionStep[] = [];
    for (const entry of entries) {
      const key = entry.dataset.motionKey;
      if (key === undefined) continue;
      const now = after.get(key)!;
      const then = before.get(key);
      if (!then) {
        running.current.push(playClassAnimation(entry, "list-entry-in"));
      } else if (then.left !== now.left || then.top !== now.top) {
        const from = `translate(${then.left - now.left}px, ${then.top - now.top}px)`;
        slides.push({ element: entry, property: "transform", from, to: "" });
      }
    }
    running.current.push(...startTransitions(slides));
  }, [signature]);

  // A list that changes size (the window resized, an entry grown) has moved its entries with no
  // change of keys: the next change slides from where they are now. An entry in motion keeps the
  // place its motion ends at.
  useEffect(() => {
    const root = list.current;
    if (!root || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      for (const [key, place] of placesIn(root, (entry) => !inMotion(entry))) positions.current.set(key, place);
    });
    observer.observe(root);
    return () => observer.disconnect();
  }, []);

  const items = Children.toArray(children);
  return (
    <ol ref={list} data-slot="animated-list" className={className}>
      {items.map((child, index) => {
        const key = keys[index] ?? String(index);
        return (
          <li key={key} data-motion-key={key}>
            {child}
          </li>
        );
      })}
    </ol>
  );
}
