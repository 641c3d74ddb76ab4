import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AssetProvider, createAssetResolver } from "../bridge/assets";
import type { ItemRecord } from "../bridge/queries/items";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";
import { ItemTooltipCard } from "./item-tooltip-card";

afterEach(removeFakeBridge);

const item = (changes: Partial<ItemRecord>): ItemRecord => ({
  id: 3031,
  name: "Infinity Edge",
  description: "<mainText><stats>65 Attack Damage<br>25% Critical Strike Chance</stats><br><br><passive>Perfection</passive></mainText>",
  plaintext: "",
  goldTotal: 3450,
  goldBase: 625,
  goldSell: 2415,
  purchasable: true,
  ...changes,
});

function show(info: ItemRecord) {
  installFakeBridge({ answers: { dd_get_asset: { deferred: true } } });
  return render(
    <AssetProvider resolver={createAssetResolver()}>
      <ItemTooltipCard info={info} />
    </AssetProvider>,
  );
}

describe("ItemTooltipCard", () => {
  it("shows the name, the price, the stat lines and the body without leading breaks", () => {
    const { container } = show(item({}));
    expect(screen.getByText("Infinity Edge")).toBeTruthy();
    expect(screen.getByText("3,450g")).toBeTruthy();
    const lines = [...container.querySelectorAll("[data-slot=item-stats] li")].map((li) => li.textContent);
    expect(lines).toStrictEqual(["65Attack Damage", "25%Critical Strike Chance"]);
    const body = container.querySelector(".item-tooltip-body");
    expect(body?.innerHTML).toBe('<span class="item-passive">Perfection</span>');
  });

  it.each([
    ["not purchasable", { purchasable: false }],
    ["free", { goldTotal: 0 }],
  ])("shows no price when the item is %s", (_case, changes) => {
    const { container } = show(item(changes));
    expect(container.querySelector("[data-slot=item-price]")).toBeNull();
  });

  it("renders stat labels and names as text and leaves out an empty body", () => {
    const { container } = show(
      item({ name: "<img src=x onerror=alert(1)>", description: "<stats>10 <b>Armor</b><br>5 <i onclick=x>Movement Speed</i></stats>" }),
    );
    expect(screen.getByText("<img src=x onerror=alert(1)>")).toBeTruthy();
    expect(container.querySelector(".item-tooltip-body")).toBeNull();
    expect(container.querySelectorAll("img, b, i")).toHaveLength(2); // the two stat icons
  });

  it("shows neither an image nor a script of a hostile description", () => {
    const { container } = show(
      item({ description: "<stats></stats>before<img src=x onerror=\"window.hit=1\"><script>window.hit=2</script><scr<script>ipt>x" }),
    );
    const body = container.querySelector(".item-tooltip-body")!;
    expect(body.querySelectorAll("img, script")).toHaveLength(0);
    expect(body.textContent).toBe("beforewindow.hit=2ipt>x");
  });
});
