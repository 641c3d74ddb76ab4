import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createAssetResolver } from "../bridge/assets";
import { createQueryClient } from "../bridge/query-client";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";
import { AppRoot } from "./app-root";
import { Providers } from "./providers";

afterEach(removeFakeBridge);

describe("AppRoot", () => {
  it("draws the title bar, the navigation bar and the home view, and follows the client status", async () => {
    const fake = installFakeBridge();
    const { container } = render(
      <Providers client={createQueryClient()} resolver={createAssetResolver()}>
        <AppRoot />
      </Providers>,
    );
    expect(screen.getByRole("combobox")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Close" })).toBeTruthy();
    expect(screen.getByRole("link", { name: "Tier List" })).toBeTruthy();
    expect(container.querySelector("[data-view=home]")).not.toBeNull();
    // The store's starting read and the home view's check have both been answered before the event,
    // so the event is the newest word on the status.
    await waitFor(() => expect(fake.calls("lcu_is_connected")).toHaveLength(2));
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    await act(async () => {
      fake.emit("lcu-status", true);
    });
    expect(container.querySelector("[data-slot=app]")?.getAttribute("data-lcu-connected")).toBe("true");
  });
});
