import { useAtomValue } from 'jotai';
import { RouterProvider } from 'react-router';
import { sessionAtom, sessionReadyAtom, useSessionBootstrap } from '../state/session';
import { AuthPage } from './AuthPage';
import { DragStrip } from './DragStrip';
import { SplashScreen } from './SplashScreen';
import { appRouter } from './router';

/** Chooses between the splash, the sign-in page and the signed-in routes. */
export function SessionGate() {
  useSessionBootstrap();
  const ready = useAtomValue(sessionReadyAtom);
  const session = useAtomValue(sessionAtom);
  if (!ready) return <SplashScreen />;
  if (!session) {
    return (
      <>
        <DragStrip />
        <AuthPage />
      </>
    );
  }
  return <RouterProvider router={appRouter()} />;
}
