// For the job page's tests: a signed-in user of the stand-in (mock the backend first, as
// tests/standinBackend.ts says) and the page open at a URL of a memory router, with the user's
// change feed running as the signed-in layout runs it.
import { act, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider, useParams } from 'react-router';
import { expect } from 'vitest';
import type { AuthSession } from '../src/data/records';
import { jobsBackend, signInUser } from './jobsBackend';
import { storeWrapper } from './storeWrapper';

export async function openJobPage(url: string | ((owner: string) => string), { feed = true }: { feed?: boolean } = {}) {
  const backend = await jobsBackend();
  const { sessionAtom } = await import('../src/state/session');
  const { useUserChannel } = await import('../src/state/feeds');
  const { JobPage } = await import('../src/jobPage/JobPage');
  const owner = await signInUser(backend);
  const { data } = await backend.backendClient.auth.getSession();
  const { store, queryClient, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);

  function Feed() {
    useUserChannel();
    return null;
  }
  function Route() {
    const { id = '' } = useParams();
    return <JobPage key={id} id={id} />;
  }
  const router = createMemoryRouter(
    [
      { path: '/jobs/:id', element: <Route /> },
      { path: '*', element: <p id="elsewhere">elsewhere</p> },
    ],
    { initialEntries: ['/jobs', typeof url === 'string' ? url : url(owner)], initialIndex: 1 },
  );
  const view = render(
    <Wrapper>
      {feed && <Feed />}
      <RouterProvider router={router} />
    </Wrapper>,
  );
  return { owner, store, queryClient, router, view, ...backend };
}

/**
 * Waits until the page shows its task, a version of it, or that it is not there, with the
 * lazily loaded parts it shows: a part that arrives later would change the page at a moment the
 * test does not wait for.
 */
export async function pageShown(): Promise<void> {
  await partsLoaded();
  await waitFor(
    () => {
      expect(document.querySelector('.rk-detail-grid, #job-not-found-back, #compare')).not.toBeNull();
      expect(document.querySelector('[data-part-loading]')).toBeNull();
    },
    { timeout: 10_000 },
  );
}

/**
 * Loads, inside act, every part the job page loads lazily: a part the page shows only once a
 * later read arrives would otherwise take its module's load time then, and finish after the
 * test has moved on (React says so). Loaded here, it is ready when the page asks for it.
 */
export async function partsLoaded(): Promise<void> {
  await act(async () => {
    await Promise.all([
      import('../src/quote/editor/QuotationEditor'),
      import('../src/quote/compare/QuotationCompareView'),
      import('../src/pack/PackTab'),
      import('../src/pack/PackCompareView'),
      import('../src/review/ReviewPanel'),
      import('../src/review/RevisionResult'),
      import('../src/review/RevisionDialog'),
    ]);
  });
}
