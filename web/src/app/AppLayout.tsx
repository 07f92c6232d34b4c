import { Outlet } from 'react-router';

/** The signed-in frame around every routed page. */
export function AppLayout() {
  return (
    <main className="rk-content">
      <Outlet />
    </main>
  );
}
