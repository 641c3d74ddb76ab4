import { LoaderCircle, RotateCcw } from "lucide-react";
import { useCallback, useEffect, useReducer, useRef } from "react";
import { Button } from "./button";

// A retry stays pending at least this long, so its feedback can be read.
export const RETRY_MIN_MS = 300;

interface RetryState {
  scope: string;
  run: number;
  pending: boolean;
  attempted: boolean;
  keepEmpty: boolean;
  feedback: string | undefined;
}

export interface RetryAction {
  pending: boolean;
  // Pending with keep-empty: the view keeps its empty state until the retry ends.
  holdEmpty: boolean;
  // A retry was made in this scope: loading skeletons are no longer shown.
  attempted: boolean;
  feedback: string | undefined;
  run(feedback?: string, keepEmpty?: boolean): Promise<void>;
}

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// One retry control per scope; a new scope text starts from a fresh state.
export function useRetryAction(scope: string, action: () => unknown): RetryAction {
  const state = useRef<RetryState | null>(null);
  const latestAction = useRef(action);
  const [, rerender] = useReducer((n: number) => n + 1, 0);

  useEffect(() => {
    latestAction.current = action;
  });

  const run = useCallback(
    async (feedback?: string, keepEmpty = false) => {
      const current = state.current?.scope === scope ? state.current : null;
      if (current?.pending) return;
      const id = (current?.run ?? 0) + 1;
      state.current = { scope, run: id, pending: true, attempted: true, keepEmpty, feedback };
      rerender();
      const settled = Promise.resolve()
        .then(() => latestAction.current())
        .catch(() => undefined);
      await Promise.all([settled, delay(RETRY_MIN_MS)]);
      if (state.current?.scope === scope && state.current.run === id) {
        state.current = { ...state.current, pending: false, feedback: undefined };
        rerender();
      }
    },
    [scope],
  );

  const current = state.current?.scope === scope ? state.current : null;
  return {
    pending: current?.pending ?? false,
    holdEmpty: (current?.pending ?? false) && (current?.keepEmpty ?? false),
    attempted: current?.attempted ?? false,
    feedback: current?.pending ? current.feedback : undefined,
    run,
  };
}

export interface RetryButtonProps {
  pending: boolean;
  onClick: () => void;
  label: string;
}

export function RetryButton({ pending, onClick, label }: RetryButtonProps) {
  return (
    <Button
      variant="ghost"
      size="xs"
      aria-label={label}
      aria-busy={pending}
      disabled={pending}
      onClick={onClick}
    >
      {pending ? <LoaderCircle className="animate-spin" /> : <RotateCcw />}
      Retry
    </Button>
  );
}
