import '../styles/signed-in.css';
import { RouterProvider } from 'react-router';
import { appRouter } from './router';

/**
 * The signed-in routes with the shell around them. A chunk of its own: the sign-in page's
 * JavaScript carries neither the router nor the shell.
 */
export function SignedInRoutes() {
  return <RouterProvider router={appRouter()} />;
}
