import { fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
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
