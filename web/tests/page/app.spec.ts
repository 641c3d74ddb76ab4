// The real page over the fake bridge, under the release content security policy.
import { afterEach, describe, expect, it } from "vitest";
import { eventually, openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

describe("the page under the release policy", () => {
  it("starts, subscribes before reading the client status, and follows its events", async () => {
    opened = await openTestPage("app", { answers: { lcu_is_connected: { value: false } } });
    const { page, fake } = opened;
    const app = page.locator("[data-slot=app]");
    await app.waitFor();
    expect(await page.title()).toBe("Pravik");

    const listened = await eventually(() => fake.listens("lcu-status"), (l) => l.length === 1, { what: "the subscription" });
    // One read by the status store, one by the home view's connection check.
    const asked = await eventually(() => fake.calls("lcu_is_connected"), (c) => c.length === 2, { what: "the starting reads" });
    for (const call of asked) {
      expect(listened[0]!.seq).toBeLessThan(call.seq);
      expect(call.args).toStrictEqual({});
    }

    expect(await app.getAttribute("data-lcu-connected")).toBe("false");
    expect(await fake.emit("lcu-status", true)).toBe(1);
    await page.locator("[data-lcu-connected=true]").waitFor();

    expect(await opened.violations()).toStrictEqual([]);
    expect(opened.errors).toStrictEqual([]);
  });

  it("uses the carried fonts and the theme's colours", async () => {
    opened = await openTestPage("app");
    const { page } = opened;
    await page.locator("[data-slot=title-bar] [data-slot=wordmark]").waitFor();
    const style = await page.evaluate(async () => {
      await document.fonts.ready;
      const wordmark = getComputedStyle(document.querySelector("[data-slot=title-bar] [data-slot=wordmark]")!);
      return {
        background: getComputedStyle(document.body).backgroundColor,
        wordmarkFont: wordmark.fontFamily,
        brandLoaded: document.fonts.check('400 16px "Anton SC"'),
        textLoaded: document.fonts.check('400 16px "IBM Plex Sans Variable"'),
      };
    });
    expect(style.background).toMatch(/^oklch\(0\.1 0\.02 270\)$|^oklch\(10% 0\.02 270\)$/);
    expect(style.wordmarkFont).toContain("Anton SC");
    expect(style.brandLoaded).toBe(true);
    expect(style.textLoaded).toBe(true);
    expect(await opened.violations()).toStrictEqual([]);
  });

  it("refuses an inline script, as the shell's policy does", async () => {
    opened = await openTestPage("app");
    const { page } = opened;
    await page.locator("[data-slot=app]").waitFor();
    const outcome = await page.evaluate(() => {
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true";
      document.head.append(script);
      return (window as { __inlineRan?: boolean }).__inlineRan === true;
    });
    expect(outcome).toBe(false);
    const directives = (await opened.violations()).map((v) => v.directive);
    expect(directives).toContain("script-src-elem");
  });
  it("blurs what passes beneath the bars and the floating panels, and nothing beneath a card", async () => {
    opened = await openTestPage("app");
    const { page } = opened;
    await page.getByRole("link", { name: "Settings" }).click();
    await page.locator("[data-view=settings] [data-slot=card]").first().waitFor();
    const blurs = () =>
      page.evaluate(() => {
        const blur = (element: Element | null) => (element ? getComputedStyle(element).backdropFilter : "missing");
        return {
          titleBar: blur(document.querySelector("[data-slot=title-bar]")),
          navBar: blur(document.querySelector("[data-slot=nav-bar]")),
          cards: [...new Set([...document.querySelectorAll("[data-slot=card]")].map(blur))],
          // Fields and buttons in the page's flow and on the title bar.
          controls: [...new Set([...document.querySelectorAll("[data-slot=history-buttons], [data-slot=option-select-trigger], input")].map(blur))],
          menu: blur(document.querySelector("[role=listbox]")),
        };
      });
    expect(await blurs()).toStrictEqual({ titleBar: "blur(32px)", navBar: "none", cards: ["none"], controls: ["none"], menu: "missing" });

    // Scrolled, the page passes beneath the navigation bar; a menu floats over the page.
    await page.evaluate(() => document.querySelector("[data-scroll-root]")!.scrollTo({ top: 200, behavior: "instant" }));
    await page.locator("[data-slot=nav-bar][data-at-top=false]").waitFor();
    await page.getByRole("combobox", { name: "Rank" }).click();
    await page.getByRole("listbox").waitFor();
    await eventually(blurs, (b) => b.navBar === "blur(20px)" && b.menu === "blur(32px)", { what: "the bar and the menu blurred" });
    expect((await blurs()).cards).toStrictEqual(["none"]);
  });
  it("runs no endless pulse or spin inside a closed region, and both elsewhere", async () => {
    opened = await openTestPage("app");
    const names = await opened.page.evaluate(() => {
      const host = document.createElement("div");
      host.innerHTML = '<div inert><i class="animate-pulse"></i><i class="animate-spin"></i></div><i class="animate-pulse"></i><i class="animate-spin"></i>';
      document.body.append(host);
      const out = [...host.querySelectorAll("i")].map((i) => getComputedStyle(i).animationName);
      host.remove();
      return out;
    });
    expect(names).toStrictEqual(["none", "none", "pulse", "spin"]);
  });
  it("stops an endless pulse or spin while it is scrolled out of view, and no other", async () => {
    opened = await openTestPage("app");
    const { page } = opened;
    await page.locator("[data-scroll-root] main").waitFor();
    await page.evaluate(() => {
      const host = document.createElement("div");
      host.id = "motion-host";
      host.innerHTML =
        '<i id="near" class="animate-spin inline-block size-4"></i><div style="height: 4000px"></div>' +
        '<i id="far" class="animate-pulse inline-block size-4"></i><i id="later" class="inline-block size-4"></i>';
      document.querySelector("[data-scroll-root] main")!.prepend(host);
      // Outside the scroll root, as the toaster's spinner is.
      const outside = document.createElement("i");
      outside.id = "outside";
      outside.className = "animate-spin fixed bottom-0 left-0 size-4";
      document.body.append(outside);
    });
    const animations = () =>
      page.evaluate(() =>
        Object.fromEntries(["near", "far", "later", "outside"].map((id) => [id, getComputedStyle(document.getElementById(id)!).animationName])),
      );
    await eventually(animations, (a) => a.near === "spin" && a.far === "none" && a.outside === "spin", { what: "only the far pulse stopped" });

    // A class that makes an element endless is watched too, and scrolling brings each back.
    await page.evaluate(() => document.getElementById("later")!.classList.add("animate-spin"));
    await eventually(animations, (a) => a.later === "none", { what: "the far spin stopped" });
    await page.evaluate(() => document.getElementById("far")!.scrollIntoView({ block: "center", behavior: "instant" }));
    await eventually(animations, (a) => a.near === "none" && a.far === "pulse" && a.later === "spin" && a.outside === "spin", {
      what: "the far ones running, the near one stopped",
    });

    // Removed, an element is let go; put back where it cannot be seen, it is watched again.
    await page.evaluate(() => {
      const element = document.getElementById("near")!;
      (window as unknown as { near: Element }).near = element;
      element.remove();
    });
    const marked = () => page.evaluate(() => (window as unknown as { near: Element }).near.hasAttribute("data-out-of-view"));
    await eventually(marked, (m) => !m, { what: "the removed spin let go" });
    await page.evaluate(() => document.getElementById("motion-host")!.prepend((window as unknown as { near: Element }).near));
    await eventually(animations, (a) => a.near === "none", { what: "the spin put back out of view stopped" });
  });
});
