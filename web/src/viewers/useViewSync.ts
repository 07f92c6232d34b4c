import { useState, useSyncExternalStore } from 'react';
import { ViewSync, type ViewSyncLink } from './viewSync';

/** One coupling for the life of the component, with its on/off switch. */
export function useViewSync<V, F>(join?: (a: F, b: F) => F): {
  on: boolean;
  setOn: (on: boolean) => void;
  left: ViewSyncLink<V, F>;
  right: ViewSyncLink<V, F>;
} {
  const [sync] = useState(() => new ViewSync<V, F>(join));
  const on = useSyncExternalStore(
    (listener) => sync.subscribe(listener),
    () => sync.on,
    () => sync.on,
  );
  return { on, setOn: (value) => sync.setOn(value), left: sync.left, right: sync.right };
}
