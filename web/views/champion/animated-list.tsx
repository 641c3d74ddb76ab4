// An ordered list whose entries slide to their new places and fade in when new, keyed by a
// motion key each. The first showing, reduced motion and a list out of view animate nothing.
import { Children, useLayoutEffect, useRef, type ReactNode } from "react";
import { hiddenFromView, playClassAnimation, reducedMotion, startTransitions, type TransitionStep } from "../../ui/css-motion";

export interface AnimatedListProps {
  // One motion key per child, in the children's order.
  keys: readonly string[];
  children: ReactNode;
  className?: string;
}

export function AnimatedList({ keys, children, className }: AnimatedListProps) {
  const list = useRef<HTMLOListElement>(null);
  const positions = useRef(new Map<string, DOMRect>());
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
    const after = new Map<string, DOMRect>();
    const entries = [...root.children].filter((child): child is HTMLElement => child instanceof HTMLElement);
    for (const entry of entries) {
      const key = entry.dataset.motionKey;
      if (key !== undefined) after.set(key, entry.getBoundingClientRect());
    }
    positions.current = after;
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
