import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Badge } from "./badge";
import { Button } from "./button";
import { mergeClasses } from "./cn";

describe("the component kit", () => {
  it("lets a caller's class win over a conflicting default", () => {
    expect(mergeClasses("h-9 px-3", false, undefined, ["text-sm", { hidden: false, "h-12": true }])).toBe("px-3 text-sm h-12");
    render(<Button className="h-12">Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(button.className.split(" ")).toContain("h-12");
    expect(button.className.split(" ")).not.toContain("h-9");
  });

  it("marks its parts and their variants", () => {
    render(
      <>
        <Button variant="outline" size="icon-sm" aria-label="Back" />
        <Badge variant="secondary">Live</Badge>
      </>,
    );
    const button = screen.getByRole("button", { name: "Back" });
    expect([button.dataset.slot, button.dataset.variant, button.dataset.size]).toStrictEqual(["button", "outline", "icon-sm"]);
    expect(screen.getByText("Live").dataset.slot).toBe("badge");
  });

  it("renders its single child in place of the button with asChild", () => {
    render(
      <Button asChild variant="link">
        <a href="#/tierlist">Tier list</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Tier list" });
    expect(link.dataset.slot).toBe("button");
    expect(link.className).toContain("underline-offset-4");
  });
});
