// At most two opponent-build or synergy requests run at once across the page; the rest wait in
// arrival order. A waiting request whose query is cancelled leaves the line.

export type ReleaseSlot = () => void;

export const SCRAPER_SLOTS = 2;

export function scraperCancelled(): DOMException {
  return new DOMException("Scraper request cancelled", "AbortError");
}

export interface SlotLimiter {
  acquire(signal?: AbortSignal): Promise<ReleaseSlot>;
  running(): number;
  waiting(): number;
}

export function createSlotLimiter(limit = SCRAPER_SLOTS): SlotLimiter {
  let running = 0;
  const waiting: (() => void)[] = [];

  const grant = (): ReleaseSlot => {
    running += 1;
    let released = false;
    return () => {
      if (released) return;
      released = true;
      running -= 1;
      waiting.shift()?.();
    };
  };

  return {
    running: () => running,
    waiting: () => waiting.length,
    acquire(signal) {
      if (signal?.aborted) return Promise.reject(scraperCancelled());
      if (running < limit) return Promise.resolve(grant());
      return new Promise<ReleaseSlot>((resolve, reject) => {
        const onAbort = () => {
          const index = waiting.indexOf(next);
          if (index >= 0) waiting.splice(index, 1);
          reject(scraperCancelled());
        };
        const next = () => {
          signal?.removeEventListener("abort", onAbort);
          resolve(grant());
        };
        waiting.push(next);
        signal?.addEventListener("abort", onAbort, { once: true });
      });
    },
  };
}

const scraperLimiter = createSlotLimiter();

export function acquireScraperSlot(signal?: AbortSignal): Promise<ReleaseSlot> {
  return scraperLimiter.acquire(signal);
}

// The query function's round: wait for a slot, give up if cancelled meanwhile, call, drop the
// reply if cancelled meanwhile. The slot is held until the call answers, whatever the outcome.
export async function withScraperSlot<T>(
  signal: AbortSignal,
  call: () => Promise<T>,
  limiter: SlotLimiter = scraperLimiter,
): Promise<T> {
  const release = await limiter.acquire(signal);
  try {
    if (signal.aborted) throw scraperCancelled();
    const reply = await call();
    if (signal.aborted) throw scraperCancelled();
    return reply;
  } finally {
    release();
  }
}
