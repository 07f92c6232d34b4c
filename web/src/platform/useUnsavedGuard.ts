import { useEffect, useRef, useState, type RefObject } from 'react';
import { useBlocker } from 'react-router';
import { isDesktop, loadHost, windowChrome } from './desktop';
import {
  acknowledgeHeldClose,
  activeGuard,
  askGuard,
  CLOSE_HELD_EVENT,
  closeWindowNow,
  isPageChange,
  registerGuard,
  releaseGuard,
  reportUnsaved,
  runGuarded,
  type UnsavedGuard,
} from './unsavedGuard';

function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLInputElement) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

/**
 * Protects a screen's unsaved input: in-app navigation, unloading the page, and (on the
 * desktop) closing the window. `guardRef` holds the screen's current guard and is read at every
 * call; `active` says that the screen has unsaved input now.
 */
export function useUnsavedGuard(guardRef: RefObject<UnsavedGuard>, active: boolean): void {
  const [guard] = useState<UnsavedGuard>(() => ({
    pending: () => guardRef.current.pending(),
    ask: () => guardRef.current.ask(),
  }));
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    const unregister = registerGuard(guard);
    return () => {
      mounted.current = false;
      unregister();
    };
  }, [guard]);

  const blocker = useBlocker(
    ({ currentLocation, nextLocation }) => activeGuard() === guard && isPageChange(currentLocation, nextLocation) && guard.pending(),
  );
  useEffect(() => {
    if (blocker.state !== 'blocked') return;
    askGuard(guard).then(
      (goOn) => {
        if (!mounted.current) return;
        if (goOn) {
          releaseGuard(guard);
          blocker.proceed();
        } else blocker.reset();
      },
      () => {
        if (mounted.current) blocker.reset();
      },
    );
  }, [blocker, guard]);

  useEffect(() => {
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (activeGuard() !== guard || !guard.pending()) return;
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [guard]);

  useEffect(() => {
    if (windowChrome !== 'overlay') return;
    const onContextMenu = (event: MouseEvent) => {
      if (activeGuard() === guard && !isTextTarget(event.composedPath()[0] ?? event.target)) event.preventDefault();
    };
    document.addEventListener('contextmenu', onContextMenu, true);
    return () => document.removeEventListener('contextmenu', onContextMenu, true);
  }, [guard]);

  const listening = useHeldCloseListener();
  useEffect(() => {
    void reportUnsaved(active && listening);
  }, [active, listening]);
  useEffect(() => () => void reportUnsaved(false), []);
}

/** Subscribes to the host's held-close event; true once the subscription is in place. */
function useHeldCloseListener(): boolean {
  const [listening, setListening] = useState(false);
  useEffect(() => {
    if (!isDesktop) return;
    let unlisten: (() => void) | undefined;
    let unmounted = false;
    loadHost()
      .then((host) => {
        const stop = host.listen(CLOSE_HELD_EVENT, () => {
          void acknowledgeHeldClose().then(() => runGuarded(closeWindowNow).catch(() => undefined));
        });
        // A subscription that completes after unmount is undone at once.
        if (unmounted) stop();
        else {
          unlisten = stop;
          setListening(true);
        }
      })
      .catch(() => undefined);
    return () => {
      unmounted = true;
      unlisten?.();
      setListening(false);
    };
  }, []);
  return listening;
}
