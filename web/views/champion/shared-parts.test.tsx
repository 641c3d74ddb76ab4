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
  let top: Map<string, number>;
  // Each entry's inline transform when the start values are flushed into the style.
  let starts: Map<string, string>;

  beforeEach(() => {
    top = new Map();
    starts = new Map();
    vi.useFakeTimers();
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const y = top.get(this.dataset.motionKey ?? "") ?? 0;
      return { left: 0, top: y, x: 0, y, width: 10, height: 10, right: 10, bottom: y + 10, toJSON: () => ({}) } as DOMRect;
    });
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
      for (const entry of this.closest("ol")?.querySelectorAll<HTMLElement>("[data-motion-key]") ?? []) {
        starts.set(entry.dataset.motionKey!, entry.style.transform);
      }
      return 10;
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const list = (keys: string[]) => (
    <AnimatedList keys={keys}>
      {keys.map((key) => (
        <span key={key}>{key}</span>
      ))}
    </AnimatedList>
  );
  const entry = (key: string) => document.querySelector<HTMLElement>(`[data-motion-key="${key}"]`)!;
  const sliding = (key: string) => entry(key).style.transition.startsWith("transform 220ms");
  const fading = (key: string) => entry(key).classList.contains("list-entry-in");
  const end = (target: HTMLElement, type: string, fields: object) => fireEvent(target, Object.assign(new Event(type, { bubbles: true }), fields));

  it("animates nothing at first, then slides moved entries from their old places and fades new ones in", () => {
    top.set("a", 0).set("b", 10);
    const { rerender } = render(list(["a", "b"]));
    expect(starts.size).toBe(0);
    expect([sliding("a"), fading("a"), sliding("b"), fading("b")]).toStrictEqual([false, false, false, false]);

    top.set("b", 0).set("a", 10).set("c", 20);
    rerender(list(["b", "a", "c"]));
    expect(Object.fromEntries(starts)).toStrictEqual({ b: "translate(0px, 10px)", a: "translate(0px, -10px)", c: "" });
    expect([sliding("b"), sliding("a"), sliding("c")]).toStrictEqual([true, true, false]);
    expect([fading("b"), fading("a"), fading("c")]).toStrictEqual([false, false, true]);
    // Each slide ends to the style sheet's place.
    expect([entry("b").style.transform, entry("a").style.transform]).toStrictEqual(["", ""]);
  });

  it("slides no entry that keeps its place in a list moved as a whole", () => {
    top.set("a", 0).set("b", 10);
    const { rerender } = render(list(["a", "b"]));
    // Scrolled, or pushed down by what lies above it: the list and its entries are 50 px lower.
    top.set("", 50).set("a", 50).set("b", 60).set("c", 70);
    rerender(list(["a", "b", "c"]));
    expect(starts.size).toBe(0);
    expect([sliding("a"), sliding("b"), fading("c")]).toStrictEqual([false, false, true]);
  });

  it("ends the slides after their time and the fade on its own end", () => {
    top.set("a", 0).set("b", 10);
    const { rerender } = render(list(["a", "b"]));
    top.set("b", 0).set("a", 10).set("c", 20);
    rerender(list(["b", "a", "c"]));

    end(entry("c").firstElementChild as HTMLElement, "animationend", { animationName: "list-entry-in" });
    end(entry("c"), "animationend", { animationName: "pulse" });
    vi.advanceTimersByTime(200);
    expect([sliding("b"), sliding("a"), fading("c")]).toStrictEqual([true, true, true]);
    end(entry("c"), "animationend", { animationName: "list-entry-in" });
    vi.advanceTimersByTime(200);
    expect([sliding("b"), sliding("a"), fading("c")]).toStrictEqual([false, false, false]);
  });

  it("stops what still moves on the next change, before measuring", () => {
    top.set("a", 0).set("b", 10);
    const { rerender } = render(list(["a", "b"]));
    top.set("b", 0).set("a", 10).set("c", 20);
    rerender(list(["b", "a", "c"]));
    top.delete("c");
    rerender(list(["b", "a"]));
    expect([sliding("b"), sliding("a"), fading("b"), fading("a")]).toStrictEqual([false, false, false, false]);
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
      expect(starts.size).toBe(0);
      expect([sliding("b"), sliding("a"), fading("c")]).toStrictEqual([false, false, false]);
    } finally {
      Reflect.deleteProperty(window, "matchMedia");
    }
  });
});
