import { fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AnimatedContainer } from "./animated-container";

describe("AnimatedContainer's fade on a new key", () => {
  afterEach(() => vi.unstubAllGlobals());

  const box = (key: unknown) => (
    <AnimatedContainer transitionKey={key} animateHeight={false}>
      <p>content</p>
    </AnimatedContainer>
  );
  const content = (container: HTMLElement) => container.querySelector<HTMLElement>("[data-slot=animated-container] > div")!;
  const fades = (element: HTMLElement) => [...element.classList].filter((name) => name.startsWith("key-fade-"));
  const ended = (target: HTMLElement, animationName: string) => {
    const event = new Event("animationend", { bubbles: true });
    Object.assign(event, { animationName });
    fireEvent(target, event);
  };

  it("fades in when first shown and restarts under the other name on every new key", () => {
    const { container, rerender } = render(box("a"));
    const inner = content(container);
    expect(fades(inner)).toStrictEqual(["key-fade-a"]);
    rerender(box("b"));
    expect(fades(inner)).toStrictEqual(["key-fade-b"]);
    rerender(box("b"));
    expect(fades(inner)).toStrictEqual(["key-fade-b"]);
    rerender(box("c"));
    expect(fades(inner)).toStrictEqual(["key-fade-a"]);
  });

  it("ends with its own animation only, not with one of the content's", () => {
    const { container } = render(box("a"));
    const inner = content(container);
    ended(container.querySelector("p")!, "key-fade-a");
    ended(inner, "pulse");
    expect(fades(inner)).toStrictEqual(["key-fade-a"]);
    ended(inner, "key-fade-a");
    expect(fades(inner)).toStrictEqual([]);
  });

  it.each([
    ["without a key", undefined, false],
    ["under reduced motion", "a", true],
  ])("does not fade %s", (_, key, reduced) => {
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: reduced && query.includes("reduce"), media: query }));
    const { container } = render(box(key));
    expect(fades(content(container))).toStrictEqual([]);
  });

  it("does not fade inside a closed region, where nobody sees it", () => {
    const { container } = render(<div inert>{box("a")}</div>);
    expect(fades(content(container))).toStrictEqual([]);
  });
});

describe("AnimatedContainer's height", () => {
  let resized: (() => void) | undefined;
  let contentHeight: number;
  // The box's inline height when the start value is flushed into the style.
  let startHeight: string | undefined;

  beforeEach(() => {
    resized = undefined;
    startHeight = undefined;
    contentHeight = 100;
    vi.useFakeTimers();
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: () => void) {
          resized = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(() => contentHeight);
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
      if (this.dataset.slot === "animated-container") startHeight = this.style.height;
      return 300;
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const box = (container: HTMLElement) => container.querySelector<HTMLElement>("[data-slot=animated-container]")!;

  it("follows its content from the old height, then hands the height back to the content", () => {
    const { container } = render(
      <AnimatedContainer>
        <p>content</p>
      </AnimatedContainer>,
    );
    const outer = box(container);
    contentHeight = 160;
    resized!();
    expect(startHeight).toBe("100px");
    expect([outer.style.height, outer.style.overflow]).toStrictEqual(["160px", "hidden"]);
    expect(outer.style.transition).toMatch(/^height 220ms/);
    vi.advanceTimersByTime(400);
    expect([outer.style.height, outer.style.overflow, outer.style.transition]).toStrictEqual(["", "", ""]);
  });

  it("pinned, steps to the content's height on a new key and keeps it", () => {
    const pinned = (key: string) => (
      <AnimatedContainer heightTransitionKey={key}>
        <p>content</p>
      </AnimatedContainer>
    );
    const { container, rerender } = render(pinned("a"));
    const outer = box(container);
    expect(outer.style.height).toBe("100px");
    contentHeight = 40;
    rerender(pinned("b"));
    expect(startHeight).toBe("100px");
    expect(outer.style.height).toBe("40px");
    vi.advanceTimersByTime(400);
    expect([outer.style.height, outer.style.overflow, outer.style.transition]).toStrictEqual(["40px", "", ""]);
  });
});
