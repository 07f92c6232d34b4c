// The hint that a worker is slow to take a request. It counts from the moment the request is
// made, not from when the backend hands back its id, which can itself take a while.
import { useCallback, useEffect, useRef, useState } from 'react';

export const REQUEST_SLOW_MS = 20_000;

export interface SlowHint {
  /** REQUEST_SLOW_MS have passed since the last restart. */
  slow: boolean;
  /** Starts counting again (a new request); clears the hint. */
  restart: () => void;
}

export function useSlowHint(): SlowHint {
  const [slow, setSlow] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const restart = useCallback(() => {
    clearTimeout(timer.current);
    setSlow(false);
    timer.current = setTimeout(() => setSlow(true), REQUEST_SLOW_MS);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return { slow, restart };
}
