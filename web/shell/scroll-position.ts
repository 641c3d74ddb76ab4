// Where the scroll root stands as the player moves between views. The views share one scroll root,
// so without this a new view opened where the last one was scrolled. A new entry (a link, the
// navigation bar, a replace) opens at the top; back and forward bring back the position at which
// the player left that entry, as a browser does.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { NavigationType, useLocation, useNavigationType } from "react-router";

// How long a returning view may take to grow tall enough for its old position.
const RESTORE_MS = 1500;
const INPUT_EVENTS = ["wheel", "touchstart", "pointerdown", "keydown"] as const;

export function useScrollPosition(root: RefObject<HTMLElement | null>) {
  const { key } = useLocation();
  const type = useNavigationType();
  const positions = useRef(new Map<string, number>());
  const shown = useRef(key);

  useEffect(() => {
    const element = root.current;
    if (!element) return;
    const remember = () => positions.current.set(shown.current, element.scrollTop);
    element.addEventListener("scroll", remember, { passive: true });
    return () => element.removeEventListener("scroll", remember);
  }, [root]);

  // Before the new view paints, so that it never shows at the old position.
  useLayoutEffect(() => {
    shown.current = key;
    const element = root.current;
    if (!element) return;
    const wanted = type === NavigationType.Pop ? (positions.current.get(key) ?? 0) : 0;
    element.scrollTop = wanted;
    if (element.scrollTop >= wanted - 1) return;
    // The view's content is still arriving: follow it down until the position fits, the player
    // scrolls by themselves, or the time is up.
    const deadline = performance.now() + RESTORE_MS;
    let frame = 0;
    const stop = () => {
      cancelAnimationFrame(frame);
      for (const name of INPUT_EVENTS) element.removeEventListener(name, stop);
    };
    const follow = () => {
      element.scrollTop = wanted;
      if (element.scrollTop >= wanted - 1 || performance.now() > deadline) return stop();
      frame = requestAnimationFrame(follow);
    };
    for (const name of INPUT_EVENTS) element.addEventListener(name, stop, { passive: true });
    frame = requestAnimationFrame(follow);
    return stop;
  }, [root, key, type]);
}
