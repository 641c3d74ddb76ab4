import { useCallback, useState } from "react";

// A panel open while the player has not locked in and closed once they have. The user may toggle
// it at any time; the choice holds until the lock-in flag changes, which resets it.
export function useLockInDisclosure(lockedIn: boolean) {
  const [state, setState] = useState({ lockedIn, open: !lockedIn });
  if (state.lockedIn !== lockedIn) setState({ lockedIn, open: !lockedIn });
  const onOpenChange = useCallback((open: boolean) => setState({ lockedIn, open }), [lockedIn]);
  return { open: state.lockedIn === lockedIn ? state.open : !lockedIn, onOpenChange };
}
