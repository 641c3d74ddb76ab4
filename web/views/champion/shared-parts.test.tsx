import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AnimatedList } from "./animated-list";
import { CollapsibleSection } from "./collapsible-section";

describe("CollapsibleSection", () => {
  function Section() {
    const [open, setOpen] = useState(true);
    return (
      <CollapsibleSection title="Matchups" label="Show matchups" open={open} onOpenChange={setOpen} accessory={<span>extra</span>}>
        <a href="#x">inside</a>
      </CollapsibleSection>
    );
  }

  it("hides closed content from assistive technology and from the focus", () => {
    render(<Section />);
    const toggle = screen.getByRole("button", { name: "Show matchups" });
    const region = document.getElementById(toggle.getAttribute("aria-controls")!)!;
    expect(toggle.getAttribute("aria-expanded")).toBe("true");
    expect(region.hasAttribute("inert")).toBe(false);

    fireEvent.click(toggle);
    expect(toggle.getAttribute("aria-expanded")).toBe("false");
    expect(region.getAttribute("aria-hidden")).toBe("true");
    expect(region.hasAttribute("inert")).toBe(true);
    expect(screen.getByText("extra")).toBeTruthy();
  });
});

describe("AnimatedList", () => {
  let animate: ReturnType<typeof vi.fn>;
  let cancel: ReturnType<typeof vi.fn>;
  let top: Map<string, number>;

  beforeEach(() => {
    cancel = vi.fn();
    animate = vi.fn(() => ({ cancel }));
    top = new Map();
    Object.defineProperty(HTMLElement.prototype, "animate", { value: animate, configurable: true });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const y = top.get(this.dataset.motionKey ?? "") ?? 0;
      return { left: 0, top: y, x: 0, y, width: 10, height: 10, right: 10, bottom: y + 10, toJSON: () => ({}) } as DOMRect;
    });
  });
  afterEach(() => {
    Reflect.deleteProperty(HTMLElement.prototype, "animate");
    vi.restoreAllMocks();
  });

  const list = (keys: string[]) => (
    <AnimatedList keys={keys}>
      {keys.map((key) => (
        <span key={key}>{key}</span>
      ))}
    </AnimatedList>
  );
  const animatedKeys = () => animate.mock.contexts.map((element) => (element as HTMLElement).dataset.motionKey);

  it("animates nothing at first, then slides moved entries and fades new ones in", () => {
    top.set("a", 0).set("b", 10);
    const { rerender } = render(list(["a", "b"]));
    expect(animate).not.toHaveBeenCalled();

    top.set("b", 0).set("a", 10).set("c", 20);
    rerender(list(["b", "a", "c"]));
    expect(animatedKeys()).toStrictEqual(["b", "a", "c"]);
    expect(animate.mock.calls[0]![0]).toStrictEqual([{ transform: "translate(0px, 10px)" }, { transform: "none" }]);
    expect(animate.mock.calls[2]![0]).toStrictEqual([{ opacity: 0, transform: "translateY(4px)" }, { opacity: 1, transform: "none" }]);

    // The next change cancels what still runs.
    rerender(list(["b", "a"]));
    expect(cancel).toHaveBeenCalledTimes(3);
  });

  // Motion nobody can see: reduced motion asked for, or the list in a collapsed section (its
  // frames would still be composited).
  it.each([
    ["under reduced motion", true, true],
    ["in a collapsed section", false, false],
  ])("animates nothing %s", (_, reduce, open) => {
    if (reduce) {
      Object.defineProperty(window, "matchMedia", {
        value: (query: string) => ({ matches: query.includes("reduce"), media: query }),
        configurable: true,
      });
    }
    const shown = (keys: string[]) => (
      <CollapsibleSection title="Picks" label="Show picks" open={open} onOpenChange={() => {}}>
        {list(keys)}
      </CollapsibleSection>
    );
    try {
      top.set("a", 0).set("b", 10);
      const { rerender } = render(shown(["a", "b"]));
      top.set("b", 0).set("a", 10).set("c", 20);
      rerender(shown(["b", "a", "c"]));
      expect(animate).not.toHaveBeenCalled();
    } finally {
      Reflect.deleteProperty(window, "matchMedia");
    }
  });
});
