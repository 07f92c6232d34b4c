import { useAtomValue } from 'jotai';
import { lazy, Suspense, useEffect } from 'react';
import { loadEveryLanguage } from '../i18n/translator';
import { readStoredSession, sessionAtom, useSessionBootstrap } from '../state/session';
import { AuthPage } from './AuthPage';
import { DragStrip } from './DragStrip';
import { SplashScreen } from './SplashScreen';

// The signed-in pages write texts in a job's report language, whatever the page's language: the
// routes show once every string table is there.
const loadSignedInRoutes = () => Promise.all([import('./SignedInRoutes'), loadEveryLanguage()]).then(([module]) => module);
const SignedInRoutes = lazy(() => loadSignedInRoutes().then((m) => ({ default: m.SignedInRoutes })));
// A stored session opens the signed-in routes: fetch them while the entry is still starting.
if (readStoredSession()) void loadSignedInRoutes();

/** Fetches the font faces the first screen does not draw, after the frame that shows it. */
function loadLaterFaces(): void {
  requestAnimationFrame(() => setTimeout(() => void import('../styles/laterFaces'), 0));
}

/** Chooses between the sign-in page and the signed-in routes, from the session at hand. */
export function SessionGate() {
  useSessionBootstrap();
  const session = useAtomValue(sessionAtom);
  useEffect(loadLaterFaces, []);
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
