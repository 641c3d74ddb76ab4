// The UI kit in a real browser under the release policy: hostile game-data markup stays inert,
// the Radix tooltip and select work without inline scripts.
import { afterEach, describe, expect, it } from "vitest";
import { eventually, openTestPage, type OpenedPage } from "./harness";

let opened: OpenedPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const HOSTILE_ITEM = {
  id: 6666,
  name: "Hostile <img src=x onerror=\"window.__hit='name'\">",
  description:
    "<mainText><stats>10 Armor<br><img src=x onerror=\"window.__hit='stat'\">5 Health</stats>" +
    "Before<img src=x onerror=\"window.__hit='img'\"><script>window.__hit='script'</script>" +
    "<scr<script>ipt>window.__hit='nested'</scr<script>ipt>" +
    "<svg onload=\"window.__hit='svg'\"></svg><font color=\"red\" onmouseover=\"window.__hit='font'\">after</font>" +
    "<iframe srcdoc=\"<script>parent.__hit='frame'</script>\"></iframe></mainText>",
  plaintext: "",
  gold_total: 1200,
  gold_base: 400,
  gold_sell: 840,
  purchasable: true,
};

async function openKit() {
  opened = await openTestPage(
    "kit",
    { answers: { dd_get_items: { value: [HOSTILE_ITEM] }, dd_get_asset: { value: "/cache/item/6666.png" } } },
    { query: { item: String(HOSTILE_ITEM.id) } },
  );
  return opened;
}

async function hostileElements(page: OpenedPage["page"], selector: string) {
  return page.evaluate((root) => {
    const body = document.querySelector(root);
    return {
      found: body !== null,
      elements: body ? [...body.querySelectorAll("img, script, svg, iframe, style, object")].map((e) => e.tagName) : [],
      attributes: body ? [...body.querySelectorAll("*")].flatMap((e) => e.getAttributeNames()) : [],
      text: body?.textContent ?? "",
      hit: (window as { __hit?: string }).__hit ?? null,
    };
  }, selector);
}

describe("an item tooltip with a hostile description", () => {
  it("shows neither an image nor a script, and runs nothing", async () => {
    const { page } = await openKit();
    await page.locator("[data-testid=card] [data-slot=item-tooltip-card]").waitFor();
    const body = await hostileElements(page, "[data-testid=card] .item-tooltip-body");
    expect(body.found).toBe(true);
    expect(body.elements).toStrictEqual([]);
    expect(body.attributes).toStrictEqual(["color"]);
    expect(body.text).toContain("Before");
    expect(body.text).toContain("after");
    expect(body.hit).toBeNull();
    // The name and the stat labels are text, never markup.
    expect(await page.getByText(HOSTILE_ITEM.name, { exact: true }).count()).toBeGreaterThan(0);
    // Nothing was even tried: an inline handler that got through would be refused and reported.
    expect(await opened!.violations()).toStrictEqual([]);
  });

  it("stays inert in the item picture's tooltip too", async () => {
    const { page } = await openKit();
    const picture = page.locator("[data-testid=item-image] img");
    await picture.waitFor();
    expect(await picture.getAttribute("src")).toBe(`asset://localhost/${encodeURIComponent("/cache/item/6666.png")}`);
    await picture.hover();
    const tooltip = page.locator("[data-slot=tooltip-content] [data-slot=item-tooltip-card]");
    await tooltip.first().waitFor();
    const body = await hostileElements(page, "[data-slot=tooltip-content] .item-tooltip-body");
    expect(body.elements).toStrictEqual([]);
    expect(body.hit).toBeNull();
    expect((await opened!.violations()).filter((v) => v.directive.startsWith("script"))).toStrictEqual([]);
  });
});

// The lines of an element as the browser lays its text out.
const renderedLines = (page: OpenedPage["page"], selector: string) =>
  page.locator(selector).evaluate((element) => (element as HTMLElement).innerText.split("\n"));

describe("line breaks in tooltip bodies", () => {
  it.each([
    ["A<br>B<br>C", ["A", "B", "C"]],
    ["A<br><br>B", ["A", "B"]],
    ["<br>A<br> <br></br>B<br/>C", ["A", "B", "C"]],
  ])("an item body for %j shows the lines %j", async (description, lines) => {
    const item = { ...HOSTILE_ITEM, id: 7001, name: "Plain", description: `<mainText><stats>10 Armor</stats>${description}</mainText>` };
    opened = await openTestPage("kit", { answers: { dd_get_items: { value: [item] } } }, { query: { item: String(item.id) } });
    await opened.page.locator("[data-testid=card] .item-tooltip-body").waitFor();
    expect(await renderedLines(opened.page, "[data-testid=card] .item-tooltip-body")).toStrictEqual(lines);
  });

  it("reads the same in the rune and ability tooltip card", async () => {
    opened = await openTestPage("kit", {}, { query: { card: "Hit <b>3</b> times<br><br>deals damage<br>then heals" } });
    const body = "[data-testid=tooltip-card] [data-slot=tooltip-card-description]";
    await opened.page.locator(body).waitFor();
    expect(await opened.page.locator(body).getAttribute("class")).toContain("item-tooltip-body");
    expect(await renderedLines(opened.page, body)).toStrictEqual(["Hit 3 times", "deals damage", "then heals"]);
  });
});

describe("the kit's primitives under the policy", () => {
  it("opens a rich tooltip with the sanitised description", async () => {
    const { page } = await openKit();
    await page.getByRole("button", { name: "Rune" }).hover();
    const description = page.locator("[data-slot=tooltip-content] [data-slot=rich-tooltip-description]").first();
    await description.waitFor();
    expect(await description.innerHTML()).toBe("Hitting a champion with <b>3</b> attacks<br>deals damage.");
  });

  it("chooses a rank in the filter select", async () => {
    const { page } = await openKit();
    const trigger = page.getByRole("combobox", { name: "Rank" });
    await trigger.click();
    await page.getByRole("option", { name: "Grandmaster" }).click();
    await eventually(() => page.getByTestId("rank").textContent(), (text) => text === "grandmaster", { what: "the new rank" });
    expect(await trigger.textContent()).toContain("Grandmaster");
    expect((await opened!.violations()).filter((v) => v.directive.startsWith("script"))).toStrictEqual([]);
  });
});
