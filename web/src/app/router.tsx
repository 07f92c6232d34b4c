import { createHashRouter, Navigate, useParams, useRouteError, type RouteObject } from 'react-router';
import { AppLayout } from './AppLayout';
import { SettingsPage } from './SettingsPage';
import { DashboardPage } from '../jobs/DashboardPage';
import { JobsPage } from '../jobs/JobsPage';
import { NewJobPage } from '../jobs/NewJobPage';
import { JobPage } from '../jobs/JobPage';
import { WorkersPage } from '../workers/WorkersPage';
import { OrganizationPage } from '../org/OrganizationPage';

/** A different id mounts a fresh job page, so no state carries over from one job to another. */
export function JobRoute() {
  const { id = '' } = useParams();
  return <JobPage key={id} id={id} />;
}

/** Hands any error of a page on to the root boundary, which replaces the whole application. */
export function RouteErrorRethrow(): never {
  throw useRouteError();
}

export const appRoutes: RouteObject[] = [
  {
    element: <AppLayout />,
    errorElement: <RouteErrorRethrow />,
    children: [
      { path: '/', element: <DashboardPage /> },
      { path: '/dashboard', element: <Navigate to="/" replace /> },
      { path: '/jobs', element: <JobsPage /> },
      { path: '/jobs/new', element: <NewJobPage /> },
      { path: '/jobs/:id', element: <JobRoute /> },
      { path: '/workers', element: <WorkersPage /> },
      { path: '/organization', element: <OrganizationPage /> },
      { path: '/settings', element: <SettingsPage /> },
      { path: '*', element: <Navigate to="/" replace /> },
    ],
  },
];

let router: ReturnType<typeof createHashRouter> | undefined;

/** The one hash router of the page, made on first use and kept across sign-outs. */
export function appRouter(): ReturnType<typeof createHashRouter> {
  router ??= createHashRouter(appRoutes);
  return router;
}
