// The scroll to the build once the player locks in, animated unless reduced motion is wanted.
import { useEffect, useRef, type RefObject } from "react";

export const LOCK_IN_SCROLL_DELAY_MS = 250;

const px = (value: string) => Number.parseFloat(value) || 0;

export const prefersReducedMotion = () =>
  typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

// After the scroll has arrived, the element is held there while what lies above it keeps
// changing size (cards that mount at lock-in and fill as their data arrives), until it has
// stayed put this long, or at most for the second figure.
const SETTLED_MS = 400;
const HOLD_MAX_MS = 4000;

// Scrolls the page's scroll root so that the element's top sits below the sticky bar. The target
// is taken afresh on every frame, so content that grows above the element while the scroll runs
// does not leave it short. Returns the function that stops it; any wheel, touch, pointer or key
// on the root stops it too.
export function smoothScrollIntoView(element: HTMLElement, reducedMotion: boolean): () => void {
  const root = element.closest<HTMLElement>("[data-scroll-root]");
  if (!root) return () => {};
  const targetNow = () => {
    const rootStyle = getComputedStyle(root);
    const wanted =
      root.scrollTop +
      element.getBoundingClientRect().top -
      root.getBoundingClientRect().top -
      px(rootStyle.borderTopWidth) -
      px(getComputedStyle(element).scrollMarginTop) -
      px(rootStyle.scrollPaddingTop);
    return Math.min(Math.max(wanted, 0), Math.max(root.scrollHeight - root.clientHeight, 0));
  };
  const start = root.scrollTop;
  const distance = targetNow() - start;
  const interruptions = ["wheel", "touchstart", "pointerdown", "keydown"] as const;
  let frame = 0;
  let began: number | undefined;
  let still = 0;
  const stop = () => {
    cancelAnimationFrame(frame);
    for (const name of interruptions) root.removeEventListener(name, stop);
  };
  const hold = (now: number) => {
    const target = targetNow();
    if (Math.abs(target - root.scrollTop) >= 1) {
      root.scrollTop = target;
      still = now;
    }
    if (now - still >= SETTLED_MS || now - (began ?? now) >= HOLD_MAX_MS) return stop();
    frame = requestAnimationFrame(hold);
  };
  const duration = Math.min(1100, 700 + 0.35 * Math.abs(distance));
  const step = (now: number) => {
    began ??= now;
    const w = Math.min(1, (now - began) / duration);
    // Smootherstep: no jolt at either end.
    const eased = w * w * w * (w * (6 * w - 15) + 10);
    root.scrollTop = start + (targetNow() - start) * eased;
    still = now;
    frame = requestAnimationFrame(w < 1 ? step : hold);
  };
  for (const name of interruptions) root.addEventListener(name, stop, { passive: true });
  if (reducedMotion || Math.abs(distance) < 1) {
    root.scrollTop = start + distance;
    frame = requestAnimationFrame((now) => {
      began = still = now;
      hold(now);
    });
  } else {
    frame = requestAnimationFrame(step);
  }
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
