// The scroll to the build over a stand-in scroll root whose layout the test moves: cards that
// mount and grow above the build while the scroll runs, or after it has arrived.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { smoothScrollIntoView } from "./scroll-to-build";

const VIEWPORT = 700;

// A scroll root holding `above` pixels of content before the build and 3,000 after it.
function layout(above: number) {
  let scrollTop = 0;
  const page = { above };
  const root = document.createElement("div");
  root.setAttribute("data-scroll-root", "");
  const build = document.createElement("section");
  root.append(build);
  document.body.append(root);
  Object.defineProperties(root, {
    scrollTop: { get: () => scrollTop, set: (value: number) => (scrollTop = Math.min(Math.max(value, 0), page.above + 3000 - VIEWPORT)) },
    scrollHeight: { get: () => page.above + 3000 },
    clientHeight: { get: () => VIEWPORT },
  });
  root.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 800, height: VIEWPORT });
  build.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: page.above - scrollTop, width: 800, height: 3000 });
  return { root, build, page, offset: () => page.above - scrollTop };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame", "performance", "setTimeout", "clearTimeout"] });
});

afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe("smoothScrollIntoView", () => {
  it("ends with the build at the top when content grows above it while the scroll runs", async () => {
    const view = layout(1000);
    smoothScrollIntoView(view.build, false);
    await vi.advanceTimersByTimeAsync(300);
    expect(view.root.scrollTop).toBeGreaterThan(0);
    // The items against the enemy team arrive above the build.
    view.page.above += 1500;
    await vi.advanceTimersByTimeAsync(2000);
    expect(view.offset()).toBe(0);
  });

  it("keeps the build there while content above it settles after the arrival, then lets go", async () => {
    const view = layout(1000);
    smoothScrollIntoView(view.build, false);
    await vi.advanceTimersByTimeAsync(1200);
    expect(view.offset()).toBe(0);
    view.page.above += 400;
    await vi.advanceTimersByTimeAsync(100);
    expect(view.offset()).toBe(0);
    await vi.advanceTimersByTimeAsync(5000);
    view.page.above += 400;
    await vi.advanceTimersByTimeAsync(100);
    expect(view.offset()).toBe(400);
  });

  it("jumps under reduced motion, and still follows the build while the content settles", async () => {
    const view = layout(1000);
    smoothScrollIntoView(view.build, true);
    expect(view.offset()).toBe(0);
    view.page.above += 600;
    await vi.advanceTimersByTimeAsync(50);
    expect(view.offset()).toBe(0);
  });

  it("stops at the player's own wheel, and follows nothing after it", async () => {
    const view = layout(1000);
    smoothScrollIntoView(view.build, false);
    await vi.advanceTimersByTimeAsync(300);
    view.root.dispatchEvent(new Event("wheel"));
    const at = view.root.scrollTop;
    view.page.above += 1500;
    await vi.advanceTimersByTimeAsync(2000);
    expect(view.root.scrollTop).toBe(at);
  });
});
