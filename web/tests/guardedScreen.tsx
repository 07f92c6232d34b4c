// A screen with input to lose, for the tests of the unsaved-work guard: it registers its guard
// with the current `pending` and `ask`, and links to another page.
import { render } from '@testing-library/react';
import { useRef } from 'react';
import { createMemoryRouter, Link, RouterProvider } from 'react-router';
import { useUnsavedGuard } from '../src/platform/useUnsavedGuard';

export interface ScreenProps {
  pending: boolean;
  ask: () => Promise<boolean>;
}

function Editor({ pending, ask }: ScreenProps) {
  const guard = useRef({ pending: () => pending, ask });
  guard.current = { pending: () => pending, ask };
  useUnsavedGuard(guard, pending);
  return (
    <>
      <p>editor</p>
      <Link to="/elsewhere">leave</Link>
    </>
  );
}

export function renderEditor(props: ScreenProps) {
  const router = createMemoryRouter(
    [
      { path: '/', element: <Editor {...props} /> },
      { path: '/elsewhere', element: <p>elsewhere</p> },
    ],
    { initialEntries: ['/'] },
  );
  const view = render(<RouterProvider router={router} />);
  return { router, ...view };
}

/** True when the page's before-unload event was cancelled (the browser would ask). */
export function unloadIsHeld(): boolean {
  const event = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
}
