import { Outlet } from 'react-router';
import { useUserChannel } from '../state/feeds';

/** The signed-in frame around every routed page; it keeps the user's change feed open. */
export function AppLayout() {
  useUserChannel();
  return (
    <main className="rk-content">
      <Outlet />
    </main>
  );
}
