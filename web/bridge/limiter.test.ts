import { describe, expect, it } from "vitest";
import { createSlotLimiter, withScraperSlot, type ReleaseSlot } from "./limiter";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the request limiter", () => {
  it("runs two at once and starts the waiting ones in arrival order", async () => {
    const limiter = createSlotLimiter();
    const started: string[] = [];
    const releases = new Map<string, ReleaseSlot>();
    for (const name of ["a", "b", "c", "d"]) {
      void limiter.acquire().then((release) => {
        started.push(name);
        releases.set(name, release);
      });
    }
    await settle();
    expect(started).toStrictEqual(["a", "b"]);
    expect([limiter.running(), limiter.waiting()]).toStrictEqual([2, 2]);
    releases.get("b")!();
    await settle();
    expect(started).toStrictEqual(["a", "b", "c"]);
    releases.get("b")!(); // a second release of the same slot changes nothing
    await settle();
    expect(started).toStrictEqual(["a", "b", "c"]);
    releases.get("a")!();
    await settle();
    expect(started).toStrictEqual(["a", "b", "c", "d"]);
  });

  it("rejects a cancelled waiting request and keeps the running count", async () => {
    const limiter = createSlotLimiter();
    await limiter.acquire();
    const second = await limiter.acquire();
    const cancel = new AbortController();
    const waiting = limiter.acquire(cancel.signal);
    const after = limiter.acquire();
    cancel.abort();
    await expect(waiting).rejects.toMatchObject({ name: "AbortError", message: "Scraper request cancelled" });
    expect([limiter.running(), limiter.waiting()]).toStrictEqual([2, 1]);
    second();
    await expect(after).resolves.toBeTypeOf("function");
    expect(limiter.running()).toBe(2);
  });

  it("rejects at once when already cancelled", async () => {
    const limiter = createSlotLimiter();
    await expect(limiter.acquire(AbortSignal.abort())).rejects.toMatchObject({ name: "AbortError" });
    expect(limiter.running()).toBe(0);
  });

  it("holds the slot of a call cancelled while it runs until the call answers, then drops the reply", async () => {
    const limiter = createSlotLimiter(1);
    const cancel = new AbortController();
    let answer!: (value: string) => void;
    const call = withScraperSlot(cancel.signal, () => new Promise<string>((resolve) => (answer = resolve)), limiter);
    await settle();
    cancel.abort();
    expect(limiter.running()).toBe(1);
    answer("reply");
    await expect(call).rejects.toMatchObject({ name: "AbortError" });
    expect(limiter.running()).toBe(0);
  });

  it("releases the slot when the call fails", async () => {
    const limiter = createSlotLimiter(1);
    await expect(withScraperSlot(new AbortController().signal, () => Promise.reject("Pravik API /x → 500: e"), limiter)).rejects.toBe(
      "Pravik API /x → 500: e",
    );
    expect(limiter.running()).toBe(0);
  });
});
