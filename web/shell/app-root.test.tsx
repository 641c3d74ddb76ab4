import { act, render, screen, waitFor } from "@testing-library/react";
import type { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";

// Made from freshly imported modules, so cleared here rather than with the other tests' clients.
let client: QueryClient | undefined;
afterEach(() => {
  client?.clear();
  client = undefined;
  removeFakeBridge();
});

describe("AppRoot", () => {
  it("draws the title bar, the navigation bar and the home view, and follows the client status", { timeout: 30_000 }, async () => {
    // The page's live stores start once for the page's life; unit test files share one environment,
    // so this test takes fresh ones that subscribe to its own fake bridge.
    vi.resetModules();
    const fake = installFakeBridge();
    const { createAssetResolver } = await import("../bridge/assets");
    const { createQueryClient } = await import("../bridge/query-client");
    const { AppRoot } = await import("./app-root");
    const { Providers } = await import("./providers");
    client = createQueryClient();
    const { container } = render(
      <Providers client={client} resolver={createAssetResolver()}>
        <AppRoot />
      </Providers>,
    );
    expect(screen.getByRole("combobox")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Close" })).toBeTruthy();
    expect(screen.getByRole("link", { name: "Tier List" })).toBeTruthy();
    expect(container.querySelector("[data-view=home]")).not.toBeNull();
    // The store's starting read and the home view's check have both been answered before the event,
    // so the event is the newest word on the status.
    await waitFor(() => expect(fake.calls("lcu_is_connected")).toHaveLength(2), { timeout: 10_000 });
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    await act(async () => {
      fake.emit("lcu-status", true);
    });
    await waitFor(() => expect(container.querySelector("[data-slot=app]")?.getAttribute("data-lcu-connected")).toBe("true"), {
      timeout: 10_000,
    });
  });
});
