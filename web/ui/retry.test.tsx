import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RETRY_MIN_MS, RetryButton, useRetryAction } from "./retry";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => (resolve = r));
  return { promise, resolve };
}

describe("useRetryAction", () => {
  it("stays pending until the action settled and the minimum time passed, ignoring runs meanwhile", async () => {
    const action = vi.fn();
    const work = deferred();
    action.mockReturnValue(work.promise);
    const { result } = renderHook(() => useRetryAction("draft", action));
    expect(result.current).toMatchObject({ pending: false, attempted: false, holdEmpty: false });

    await act(async () => {
      void result.current.run("Retrying…", true);
      void result.current.run();
    });
    expect(action).toHaveBeenCalledTimes(1);
    expect(result.current).toMatchObject({ pending: true, attempted: true, holdEmpty: true, feedback: "Retrying…" });

    await act(async () => {
      work.resolve();
      await vi.advanceTimersByTimeAsync(RETRY_MIN_MS - 1);
    });
    expect(result.current.pending).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current).toMatchObject({ pending: false, attempted: true, holdEmpty: false, feedback: undefined });
  });

  it("waits for a slow action past the minimum time, and a failing one ends the run too", async () => {
    const work = deferred();
    const action = vi.fn().mockReturnValueOnce(work.promise).mockRejectedValueOnce("boom");
    const { result } = renderHook(() => useRetryAction("s", action));
    await act(async () => void result.current.run());
    await act(() => vi.advanceTimersByTimeAsync(RETRY_MIN_MS * 3));
    expect(result.current.pending).toBe(true);
    await act(async () => {
      work.resolve();
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(result.current.pending).toBe(false);
    await act(async () => void result.current.run());
    await act(() => vi.advanceTimersByTimeAsync(RETRY_MIN_MS));
    expect(result.current.pending).toBe(false);
    expect(action).toHaveBeenCalledTimes(2);
  });

  it("starts a new scope fresh", async () => {
    const { result, rerender } = renderHook(({ scope }) => useRetryAction(scope, () => undefined), {
      initialProps: { scope: "a" },
    });
    await act(async () => void result.current.run());
    expect(result.current.pending).toBe(true);
    rerender({ scope: "b" });
    expect(result.current).toMatchObject({ pending: false, attempted: false });
    await act(() => vi.advanceTimersByTimeAsync(RETRY_MIN_MS));
    expect(result.current).toMatchObject({ pending: false, attempted: false });
  });
});

describe("RetryButton", () => {
  it("is named by its label and disabled and busy while pending", () => {
    const onClick = vi.fn();
    const { rerender } = render(<RetryButton pending={false} onClick={onClick} label="Retry item data" />);
    fireEvent.click(screen.getByRole("button", { name: "Retry item data" }));
    expect(onClick).toHaveBeenCalledTimes(1);
    rerender(<RetryButton pending onClick={onClick} label="Retry item data" />);
    const button = screen.getByRole("button", { name: "Retry item data" });
    expect(button.hasAttribute("disabled")).toBe(true);
    expect(button.getAttribute("aria-busy")).toBe("true");
    expect(button.textContent).toBe("Retry");
  });
});
