import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useStableCallback } from "./use-stable-callback";

describe("useStableCallback", () => {
  it("keeps its identity across renders and calls the callback of the latest render", () => {
    const calls: string[] = [];
    const { result, rerender } = renderHook(({ tag }) => useStableCallback((n: number) => calls.push(`${tag}${n}`)), {
      initialProps: { tag: "a" },
    });
    const first = result.current;
    first(1);
    rerender({ tag: "b" });
    expect(result.current).toBe(first);
    first(2);
    expect(calls).toStrictEqual(["a1", "b2"]);
  });
});
