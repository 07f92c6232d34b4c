// A screen with unsaved input, run inside the real desktop host by its window tests: the host
// must hold the window's close while the screen reports the input, and let it through once the
// user agreed in the screen's discard dialog.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { useUnsavedGuard } from '../../../src/platform/useUnsavedGuard';
import type { UnsavedGuard } from '../../../src/platform/unsavedGuard';
import { confirmDialog } from '../../../src/ui/confirmDialog';

function Editor() {
  const [text, setText] = useState('a draft nobody saved');
  const pending = text !== '';
  const guard = useRef<UnsavedGuard>({ pending: () => false, ask: () => Promise.resolve(true) });
  guard.current = {
    pending: () => pending,
    ask: () => confirmDialog('Discard the draft?', 'The draft is lost.', 'Discard', 'Keep editing'),
  };
  useUnsavedGuard(guard, pending);
  return <textarea id="draft" value={text} onChange={(event) => setText(event.target.value)} />;
}

const router = createMemoryRouter([{ path: '/', element: <Editor /> }]);

createRoot(document.getElementById('root')!).render(
  <IxApplicationContext>
    <RouterProvider router={router} />
  </IxApplicationContext>,
);
