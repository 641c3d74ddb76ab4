import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useLockInDisclosure } from "./use-lock-in-disclosure";

describe("useLockInDisclosure", () => {
  it("follows lock-in and keeps the user's choice until the flag changes", () => {
    const { result, rerender } = renderHook(({ locked }) => useLockInDisclosure(locked), {
      initialProps: { locked: false },
    });
    expect(result.current.open).toBe(true);
    act(() => result.current.onOpenChange(false));
    rerender({ locked: false });
    expect(result.current.open).toBe(false);
    rerender({ locked: true });
    expect(result.current.open).toBe(false);
    act(() => result.current.onOpenChange(true));
    rerender({ locked: true });
    expect(result.current.open).toBe(true);
    rerender({ locked: false });
    expect(result.current.open).toBe(true);
  });

  it("starts closed when already locked in", () => {
    expect(renderHook(() => useLockInDisclosure(true)).result.current.open).toBe(false);
  });
});
