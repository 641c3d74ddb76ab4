import { QueryClient } from "@tanstack/react-query";
import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";
import { AppRoot } from "./app-root";
import { Providers } from "./providers";

afterEach(removeFakeBridge);

describe("AppRoot", () => {
  it("renders the wordmark under the page's providers and follows the client status", async () => {
    const fake = installFakeBridge();
    render(
      <Providers client={new QueryClient()}>
        <AppRoot />
      </Providers>,
    );
    expect(screen.getByRole("img", { name: "Pravik" })).toBeTruthy();
    expect(screen.getByText("League client not found")).toBeTruthy();
    await act(async () => {
      await Promise.resolve();
    });
    await act(async () => {
      fake.emit("lcu-status", true);
    });
    expect(screen.getByText("League client connected")).toBeTruthy();
  });
});
