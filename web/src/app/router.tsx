import { lazy } from 'react';
import { createHashRouter, Navigate, useParams, useRouteError, type RouteObject } from 'react-router';
import { AppLayout } from './AppLayout';

// Each page is a chunk of its own, fetched when its route first shows.
const SettingsPage = lazy(() => import('./SettingsPage').then((m) => ({ default: m.SettingsPage })));
const DashboardPage = lazy(() => import('../jobs/DashboardPage').then((m) => ({ default: m.DashboardPage })));
const JobsPage = lazy(() => import('../jobs/JobsPage').then((m) => ({ default: m.JobsPage })));
const NewJobPage = lazy(() => import('../jobs/NewJobPage').then((m) => ({ default: m.NewJobPage })));
const JobPage = lazy(() => import('../jobPage/JobPage').then((m) => ({ default: m.JobPage })));
const WorkersPage = lazy(() => import('../workers/WorkersPage').then((m) => ({ default: m.WorkersPage })));
const OrganizationPage = lazy(() => import('../org/OrganizationPage').then((m) => ({ default: m.OrganizationPage })));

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
