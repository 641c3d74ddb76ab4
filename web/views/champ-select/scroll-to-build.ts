// The scroll to the build once the player locks in, animated unless reduced motion is wanted.
import { useEffect, useRef, type RefObject } from "react";

export const LOCK_IN_SCROLL_DELAY_MS = 250;

const px = (value: string) => Number.parseFloat(value) || 0;

export const prefersReducedMotion = () =>
  typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

// Scrolls the page's scroll root so that the element's top sits below the sticky bar. Returns
// the function that stops the animation; any wheel, touch, pointer or key on the root stops it.
export function smoothScrollIntoView(element: HTMLElement, reducedMotion: boolean): () => void {
  const root = element.closest<HTMLElement>("[data-scroll-root]");
  if (!root) return () => {};
  const rootStyle = getComputedStyle(root);
  const wanted =
    root.scrollTop +
    element.getBoundingClientRect().top -
    root.getBoundingClientRect().top -
    px(rootStyle.borderTopWidth) -
    px(getComputedStyle(element).scrollMarginTop) -
    px(rootStyle.scrollPaddingTop);
  const target = Math.min(Math.max(wanted, 0), Math.max(root.scrollHeight - root.clientHeight, 0));
  const start = root.scrollTop;
  const distance = target - start;
  if (reducedMotion || Math.abs(distance) < 1) {
    root.scrollTop = target;
    return () => {};
  }
  const duration = Math.min(1100, 700 + 0.35 * Math.abs(distance));
  const interruptions = ["wheel", "touchstart", "pointerdown", "keydown"] as const;
  let frame = 0;
  let began: number | undefined;
  const stop = () => {
    cancelAnimationFrame(frame);
    for (const name of interruptions) root.removeEventListener(name, stop);
  };
  const step = (now: number) => {
    began ??= now;
    const w = Math.min(1, (now - began) / duration);
    // Smootherstep: no jolt at either end.
    const eased = w * w * w * (w * (6 * w - 15) + 10);
    root.scrollTop = start + distance * eased;
    if (w < 1) frame = requestAnimationFrame(step);
    else stop();
  };
  for (const name of interruptions) root.addEventListener(name, stop, { passive: true });
  frame = requestAnimationFrame(step);
  return stop;
}

// Armed when the pick turns locked in (not when the view opens locked in), fired once when the
// build is ready to be looked at.
export function useScrollToBuildOnLockIn(target: RefObject<HTMLElement | null>, lockedIn: boolean, ready: boolean): void {
  const armed = useRef(false);
  const wasLockedIn = useRef(lockedIn);
  const stopAnimation = useRef<(() => void) | undefined>(undefined);

  useEffect(() => {
    if (lockedIn && !wasLockedIn.current) armed.current = true;
    if (!lockedIn) armed.current = false;
    wasLockedIn.current = lockedIn;
  }, [lockedIn]);

  useEffect(() => {
    if (!armed.current || !ready) return;
    const reduced = prefersReducedMotion();
    const timer = setTimeout(
      () => {
        armed.current = false;
        const element = target.current;
        if (element) stopAnimation.current = smoothScrollIntoView(element, reduced);
      },
      reduced ? 0 : LOCK_IN_SCROLL_DELAY_MS,
    );
    return () => clearTimeout(timer);
  }, [lockedIn, ready, target]);

  useEffect(() => () => stopAnimation.current?.(), []);
}
