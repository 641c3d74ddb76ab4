// Endless pulses and spins scrolled out of the window's view show nothing, yet every frame they
// run is a composite of the whole window (without a GPU, about a core's worth while one runs).
// Such elements carry OUT_OF_VIEW, and the style sheet stops their animation until they are seen.
const ENDLESS = ".animate-pulse, .animate-spin";
const OUT_OF_VIEW = "data-out-of-view";

// Watches the document for as long as the page lives.
export function stopEndlessMotionOutOfView(): void {
  if (typeof IntersectionObserver !== "function" || typeof MutationObserver !== "function") return;
  const watched = new WeakSet<Element>();
  const sight = new IntersectionObserver((entries) => {
    for (const { target, isIntersecting } of entries) {
      if (watched.has(target)) target.toggleAttribute(OUT_OF_VIEW, !isIntersecting);
    }
  });
  const watch = (element: Element) => {
    if (watched.has(element)) return;
    watched.add(element);
    // Unseen until the observer's first answer, so that a new element starts no motion it may not show.
    element.setAttribute(OUT_OF_VIEW, "");
    sight.observe(element);
  };
  const unwatch = (element: Element) => {
    if (!watched.delete(element)) return;
    sight.unobserve(element);
    element.removeAttribute(OUT_OF_VIEW);
  };
  const endlessIn = (node: Node): Element[] => {
    if (!(node instanceof Element)) return [];
    const inside = [...node.querySelectorAll(ENDLESS)];
    return node.matches(ENDLESS) ? [node, ...inside] : inside;
  };
  const changes = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "attributes") {
        const element = record.target as Element;
        if (element.matches(ENDLESS) && element.isConnected) watch(element);
        else unwatch(element);
        continue;
      }
      for (const node of record.removedNodes) endlessIn(node).forEach(unwatch);
      for (const node of record.addedNodes) endlessIn(node).filter((e) => e.isConnected).forEach(watch);
    }
  });
  changes.observe(document.documentElement, { childList: true, subtree: true, attributes: true, attributeFilter: ["class"] });
  endlessIn(document.documentElement).forEach(watch);
}
