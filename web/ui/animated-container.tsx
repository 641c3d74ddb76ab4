// A box whose height follows its content smoothly and whose content fades in on a new key.
// Height changes animate only when the content's height changed and its width did not (so
// window resizing never animates), and nothing animates under reduced motion.
import { useEffect, useLayoutEffect, useRef, type ReactNode } from "react";
import { hiddenFromView, playClassAnimation, reducedMotion, startTransitions } from "./css-motion";

export interface AnimatedContainerProps {
  children: ReactNode;
  className?: string;
  // A new key fades the content in.
  transitionKey?: unknown;
  animateHeight?: boolean;
  // Pinned mode: the height is set to the content at once and animates only when this key (or
  // keepHeight) changes.
  heightTransitionKey?: unknown;
  // While on, shorter content does not shrink the box.
  keepHeight?: boolean;
}

export function AnimatedContainer({
  children,
  className,
  transitionKey,
  animateHeight = true,
  heightTransitionKey,
  keepHeight = false,
}: AnimatedContainerProps) {
  const outer = useRef<HTMLDivElement>(null);
  const inner = useRef<HTMLDivElement>(null);
  const size = useRef<{ width: number; height: number } | null>(null);
  // Stops the height transition under way.
  const heightAnimation = useRef<(() => void) | null>(null);
  const holding = useRef(false);
  const heldMin = useRef(0);
  const pinned = heightTransitionKey !== undefined;
  const pinnedRef = useRef(pinned);
  pinnedRef.current = pinned;

  // One height step from the height on screen to the content's height.
  const step = (force: boolean) => {
    const box = outer.current;
    const content = inner.current;
    if (!box || !content) return;
    const width = content.offsetWidth;
    const height = content.offsetHeight;
    const previous = size.current ?? { width, height };
    const running = heightAnimation.current !== null;
    let start = running || holding.current ? box.getBoundingClientRect().height : previous.height;
    heightAnimation.current?.();
    heightAnimation.current = null;
    box.style.minHeight = "";
    heldMin.current = 0;
    let target = height;
    if (holding.current && height < start) {
      box.style.minHeight = `${start}px`;
      heldMin.current = start;
      target = start;
    }
    if (pinnedRef.current) box.style.height = `${target}px`;
    const widthSteady = Math.abs(width - previous.width) < 1;
    const heightChanged = Math.abs(target - start) > 1;
    if ((force || widthSteady) && heightChanged && !reducedMotion() && !hiddenFromView(box)) {
      box.style.overflow = "hidden";
      if (start === 0) start = previous.height;
      const [stop] = startTransitions([
        {
          element: box,
          property: "height",
          from: `${start}px`,
          to: `${target}px`,
          onEnd: () => {
            if (heightAnimation.current === stop) heightAnimation.current = null;
            box.style.overflow = "";
            // Unpinned, the box follows its content again once there.
            if (!pinnedRef.current) box.style.height = "";
          },
        },
      ]);
      heightAnimation.current = stop!;
    }
    size.current = { width, height };
  };

  // Watch the content's size.
  useLayoutEffect(() => {
    const box = outer.current;
    const content = inner.current;
    if (!animateHeight || !box || !content || typeof ResizeObserver === "undefined") return;
    size.current = { width: content.offsetWidth, height: content.offsetHeight };
    if (pinnedRef.current) box.style.height = `${content.offsetHeight}px`;
    const observer = new ResizeObserver(() => {
      if (pinnedRef.current) {
        const height = Math.max(content.offsetHeight, heldMin.current);
        box.style.height = `${height}px`;
        size.current = { width: content.offsetWidth, height: content.offsetHeight };
      } else {
        step(false);
      }
    });
    observer.observe(content);
    return () => {
      observer.disconnect();
      heightAnimation.current?.();
      heightAnimation.current = null;
      box.style.height = "";
      box.style.minHeight = "";
      box.style.overflow = "";
    };
    // The observer reads the latest state through refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [animateHeight]);

  // A new height key, or switching height holding, runs one animated step.
  const firstHeightRun = useRef(true);
  useLayoutEffect(() => {
    holding.current = keepHeight;
    if (firstHeightRun.current) {
      firstHeightRun.current = false;
      return;
    }
    if (animateHeight) step(true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [heightTransitionKey, keepHeight]);

  // Fade the content in when first shown with a key and on every new key.
  const fadeTurn = useRef(false);
  useEffect(() => {
    const content = inner.current;
    if (transitionKey === undefined || !content || reducedMotion() || hiddenFromView(content)) return;
    fadeTurn.current = !fadeTurn.current;
    return playClassAnimation(content, fadeTurn.current ? "key-fade-a" : "key-fade-b");
  }, [transitionKey]);

  return (
    <div ref={outer} data-slot="animated-container" className={className}>
      <div ref={inner} className="flow-root">
        {children}
      </div>
    </div>
  );
}
