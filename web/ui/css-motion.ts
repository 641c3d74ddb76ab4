// The page's motion, played by CSS: transitions of a property between two values, and class
// animations. CSS, not the script's element.animate(): the web view keeps about 8 KiB behind every
// scripted animation for as long as the page lives, and next to nothing behind CSS motion.

// The class animations in theme.css (key-fade-*, list-entry-in) run with the same timing.
const ANIMATION_TIMING = { duration: 220, easing: "cubic-bezier(0.2, 0.8, 0.2, 1)" } as const;

export const reducedMotion = () =>
  typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

// Whether the element cannot be seen: inside a closed (inert) region such as a collapsed section,
// or hidden by its style. Motion there shows nothing, yet every frame of it is composited.
export function hiddenFromView(element: HTMLElement): boolean {
  if (element.closest("[inert]") !== null) return true;
  return typeof element.checkVisibility === "function" && !element.checkVisibility({ visibilityProperty: true, checkVisibilityCSS: true });
}

export interface TransitionStep {
  element: HTMLElement;
  property: "height" | "transform";
  from: string;
  // "" hands the property back to the style sheet.
  to: string;
  // Called once, when the transition has ended or is stopped.
  onEnd?: () => void;
}

// Each transition is taken to have ended a little after its time: it may start a frame or two
// late, and its own events cannot be told from those of the one it replaced (a cancelled one's
// event comes a frame later and would stop the next), nor do they come when it does not start.
const SPARE_MS = 150;

// Starts every step with one style flush for all of them; returns a stop for each, which leaves
// the property at its end value.
export function startTransitions(steps: readonly TransitionStep[]): (() => void)[] {
  if (steps.length === 0) return [];
  for (const { element, property, from } of steps) {
    element.style.transition = "none";
    element.style.setProperty(property, from);
  }
  // The start values must be in the style before the end values come, or nothing moves.
  void steps[0]!.element.offsetWidth;
  return steps.map(({ element, property, to, onEnd }) => {
    let done = false;
    const stop = () => {
      if (done) return;
      done = true;
      window.clearTimeout(timer);
      element.style.transition = "";
      onEnd?.();
    };
    const timer = window.setTimeout(stop, ANIMATION_TIMING.duration + SPARE_MS);
    element.style.transition = `${property} ${ANIMATION_TIMING.duration}ms ${ANIMATION_TIMING.easing}`;
    element.style.setProperty(property, to);
    return stop;
  });
}

// Plays the style sheet's animation of the class `name` on the element; the class goes when the
// animation ends or is stopped by the returned function. Its names are taken in turns where one
// element plays it again, so that no earlier play's event is taken for the latest's.
export function playClassAnimation(element: HTMLElement, name: string): () => void {
  const ended = (event: AnimationEvent) => {
    if (event.target === element && event.animationName === name) stop();
  };
  const stop = () => {
    element.removeEventListener("animationend", ended);
    element.classList.remove(name);
  };
  element.classList.add(name);
  element.addEventListener("animationend", ended);
  return stop;
}
