// Signs a fresh user in to the stand-in and shows the organisation page as the route does, for
// the page's tests. The backend client passed in is the stand-in one the test mocked in.
import { render } from '@testing-library/react';
import type { ComponentType } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Standin } from '../standin/server';
import type { AuthSession } from '../src/data/records';
import { storeWrapper } from './storeWrapper';

let users = 0;

export async function renderOrganizationPage(
  { standin, backendClient, OrganizationPage }: { standin: Standin; backendClient: SupabaseClient; OrganizationPage: ComponentType },
  { admin = false } = {},
) {
  const email = `org-page${++users}@example.test`;
  standin.createUser({ email, password: 'org-page-password', admin });
  const { data, error } = await backendClient.auth.signInWithPassword({ email, password: 'org-page-password' });
  if (error) throw error;
  // After the test's module mocks are in place, like every other app module the test loads.
  const { sessionAtom } = await import('../src/state/session');
  const { wrapper: Wrapper, store, queryClient } = storeWrapper();
  // Reads stay fresh as long as in the program, so that what reads them again is what the program does.
  queryClient.setDefaultOptions({ queries: { ...queryClient.getDefaultOptions().queries, staleTime: 30_000 } });
  store.set(sessionAtom, data.session as unknown as AuthSession);
  const router = createMemoryRouter(
    [
      { path: '/organization', element: <OrganizationPage /> },
      { path: '*', element: <p id="elsewhere" /> },
    ],
    { initialEntries: ['/organization'] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  return router;
}
