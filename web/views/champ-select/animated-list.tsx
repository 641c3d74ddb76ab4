// An ordered list whose entries slide to their new places and fade in when new, one motion key
// per child. Nothing animates on the first showing or under reduced motion. The same props as the
// champion view's list, which replaces this one once both views share a tree.
import { Children, useLayoutEffect, useRef, type ReactNode } from "react";
import { ANIMATION_TIMING } from "../../ui/animated-container";

export interface AnimatedListProps {
  keys: readonly string[];
  children: ReactNode;
  className?: string;
}

const prefersReducedMotion = () =>
  typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

export function AnimatedList({ keys, children, className }: AnimatedListProps) {
  const listRef = useRef<HTMLOListElement>(null);
  const places = useRef(new Map<string, DOMRect>());
  const animations = useRef<Animation[]>([]);
  const order = keys.join("\n");

  useLayoutEffect(() => {
    const root = listRef.current;
    if (!root) return;
    animations.current.forEach((animation) => animation.cancel());
    animations.current = [];
    const previous = places.current;
    const entries = Array.from(root.children).filter((node): node is HTMLLIElement => node instanceof HTMLLIElement);
    places.current = new Map(entries.map((entry) => [entry.dataset.motionKey ?? "", entry.getBoundingClientRect()]));
    if (previous.size === 0 || prefersReducedMotion()) return;
    for (const entry of entries) {
      if (typeof entry.animate !== "function") continue;
      const now = places.current.get(entry.dataset.motionKey ?? "")!;
      const before = previous.get(entry.dataset.motionKey ?? "");
      const frames = !before
        ? [{ opacity: 0, transform: "translateY(4px)" }, { opacity: 1, transform: "none" }]
        : before.left !== now.left || before.top !== now.top
          ? [{ transform: `translate(${before.left - now.left}px, ${before.top - now.top}px)` }, { transform: "none" }]
          : null;
      if (frames) animations.current.push(entry.animate(frames, ANIMATION_TIMING));
    }
  }, [order]);

  return (
    <ol ref={listRef} data-slot="animated-list" className={className}>
      {Children.toArray(children).map((child, index) => {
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
