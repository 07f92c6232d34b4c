import { useEffect, useState } from 'react';
import type { Moment } from '../ui/format';

function msUntil(time: Moment): number {
  const at = time instanceof Date ? time.getTime() : time === null || time === undefined || time === '' ? NaN : new Date(time).getTime();
  return Number.isFinite(at) ? Math.max(0, at - Date.now()) : 0;
}

/** Milliseconds left until the time (never below 0; 0 for a missing time), recomputed every second. */
export function useCountdown(time: Moment): number {
  const [left, setLeft] = useState(() => msUntil(time));
  useEffect(() => {
    setLeft(msUntil(time));
    const timer = setInterval(() => setLeft(msUntil(time)), 1000);
    return () => clearInterval(timer);
  }, [time]);
  return left;
}
