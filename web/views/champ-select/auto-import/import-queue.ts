// One import of a kind at a time, with at most one waiting behind it: a newer job takes the
// waiting one's place, and a running job is never interrupted.

export interface ImportJob {
  key: string;
  // Asked when the job's turn comes; false drops it unrun.
  canRun(): boolean;
  // Performs the import; true when it succeeded and is still current.
  run(): Promise<boolean>;
}

export interface ImportQueue {
  needsImport(key: string): boolean;
  isApplied(key: string): boolean;
  enqueue(job: ImportJob): void;
  // Forgets what was applied and waiting; a running job finishes but marks nothing applied.
  reset(): void;
}

export function createImportQueue(): ImportQueue {
  let lastApplied: string | undefined;
  let running: ImportJob | undefined;
  let pending: ImportJob | undefined;
  let epoch = 0;
  let runningEpoch = 0;

  const drain = async () => {
    while (pending) {
      const job = pending;
      pending = undefined;
      if (!job.canRun()) continue;
      const started = epoch;
      runningEpoch = started;
      running = job;
      lastApplied = undefined;
      try {
        if ((await job.run()) && epoch === started) lastApplied = job.key;
      } catch {
        // A job answers its own failures; one that throws simply marks nothing applied.
      } finally {
        running = undefined;
      }
    }
  };

  return {
    needsImport(key) {
      if (pending?.key === key) return false;
      if (running?.key === key && runningEpoch === epoch) return false;
      return lastApplied !== key || running !== undefined || pending !== undefined;
    },
    isApplied: (key) => lastApplied === key && running === undefined,
    enqueue(job) {
      pending = job;
      if (!running) void drain();
    },
    reset() {
      epoch += 1;
      lastApplied = undefined;
      pending = undefined;
    },
  };
}
