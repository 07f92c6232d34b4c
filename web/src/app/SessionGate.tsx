import { useAtomValue } from 'jotai';
import { lazy, Suspense, useEffect } from 'react';
import { readStoredSession, sessionAtom, sessionReadyAtom, useSessionBootstrap } from '../state/session';
import { AuthPage } from './AuthPage';
import { DragStrip } from './DragStrip';
import { SplashScreen } from './SplashScreen';

const loadSignedInRoutes = () => import('./SignedInRoutes');
const SignedInRoutes = lazy(() => loadSignedInRoutes().then((m) => ({ default: m.SignedInRoutes })));
// A stored session will most likely open the signed-in routes: fetch them while it is restored.
if (readStoredSession()) void loadSignedInRoutes();

/** Fetches the font faces the first screen does not draw, after the frame that shows it. */
function loadLaterFaces(): void {
  requestAnimationFrame(() => setTimeout(() => void import('../styles/laterFaces'), 0));
}

/** Chooses between the splash, the sign-in page and the signed-in routes. */
export function SessionGate() {
  useSessionBootstrap();
  const ready = useAtomValue(sessionReadyAtom);
  const session = useAtomValue(sessionAtom);
  useEffect(() => {
    if (ready) loadLaterFaces();
  }, [ready]);
  if (!ready) return <SplashScreen />;
  if (!session) {
    return (
      <>
        <DragStrip />
        <AuthPage />
      </>
    );
  }
  return (
    <Suspense fallback={<SplashScreen />}>
      <SignedInRoutes />
    </Suspense>
  );
}
