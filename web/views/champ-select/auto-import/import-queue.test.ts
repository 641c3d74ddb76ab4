import { describe, expect, it } from "vitest";
import { createImportQueue, type ImportJob } from "./import-queue";

// A job whose run waits until the test settles it, recording what ran.
function deferredJobs() {
  const ran: string[] = [];
  const settle = new Map<string, (ok: boolean) => void>();
  const job = (key: string, canRun = () => true): ImportJob => ({
    key,
    canRun,
    run: () => {
      ran.push(key);
      return new Promise<boolean>((resolve) => settle.set(key, resolve));
    },
  });
  const finish = async (key: string, ok = true) => {
    settle.get(key)!(ok);
    // Let the drain take its next job.
    for (let i = 0; i < 5; i++) await Promise.resolve();
  };
  return { ran, job, finish };
}

describe("createImportQueue", () => {
  it("runs one job at a time, a newer waiting job replacing the older one", async () => {
    const queue = createImportQueue();
    const { ran, job, finish } = deferredJobs();
    queue.enqueue(job("a"));
    queue.enqueue(job("b"));
    queue.enqueue(job("c"));
    expect(ran).toStrictEqual(["a"]);
    expect(queue.needsImport("a")).toBe(false); // running
    expect(queue.needsImport("b")).toBe(true); // replaced
    expect(queue.needsImport("c")).toBe(false); // waiting
    await finish("a");
    expect(ran).toStrictEqual(["a", "c"]);
    // Starting a job forgets what was applied before.
    expect(queue.isApplied("a")).toBe(false);
    await finish("c");
    expect(queue.isApplied("c")).toBe(true);
    expect(queue.needsImport("c")).toBe(false);
    expect(queue.needsImport("a")).toBe(true);
  });

  it("drops a job whose turn comes when it may no longer run, and marks no failed one applied", async () => {
    const queue = createImportQueue();
    const { ran, job, finish } = deferredJobs();
    let allowed = true;
    queue.enqueue(job("a"));
    queue.enqueue(job("b", () => allowed));
    allowed = false;
    await finish("a", false);
    expect(ran).toStrictEqual(["a"]);
    expect(queue.isApplied("a")).toBe(false);
    expect(queue.needsImport("a")).toBe(true);
  });

  it("after a reset, a running job finishes without marking its key applied", async () => {
    const queue = createImportQueue();
    const { ran, job, finish } = deferredJobs();
    queue.enqueue(job("a"));
    queue.enqueue(job("b"));
    queue.reset();
    // The running job no longer counts for its key; the waiting one is gone.
    expect(queue.needsImport("a")).toBe(true);
    expect(queue.needsImport("b")).toBe(true);
    await finish("a");
    expect(ran).toStrictEqual(["a"]);
    expect(queue.isApplied("a")).toBe(false);

    // Jobs after the reset mark their keys as usual.
    queue.enqueue(job("a2"));
    await finish("a2");
    expect(queue.isApplied("a2")).toBe(true);
  });

  it("reports a key applied only while nothing runs", async () => {
    const queue = createImportQueue();
    const { job, finish } = deferredJobs();
    expect(queue.needsImport("a")).toBe(true);
    queue.enqueue(job("a"));
    await finish("a");
    queue.enqueue(job("b"));
    // b runs: a is no longer applied, and even a would need importing again.
    expect(queue.isApplied("a")).toBe(false);
    expect(queue.needsImport("a")).toBe(true);
    await finish("b");
    expect(queue.isApplied("b")).toBe(true);
  });
});
