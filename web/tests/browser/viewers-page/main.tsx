// A page holding the archive browser and the file viewers of the application, for the browser
// test: a stored archive (its bytes put into the query cache as if downloaded) is listed and its
// entries are opened in their viewers, all through the real archive worker.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createStore, Provider } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { queryKeys } from '../../../src/data/queryKeys';
import type { JobArtifact } from '../../../src/data/records';
import { loadEveryLanguage, translator } from '../../../src/i18n/translator';
import { ArchiveBrowser } from '../../../src/jobs/ArchiveBrowser';
import type { ArchiveEntry } from '../../../src/data/archives';
import { ArchiveEntryViewer } from '../../../src/viewers';

// The screens shown here are signed-in screens, which start with every string table loaded.
await loadEveryLanguage();

const ARCHIVE: JobArtifact = {
  id: 'bundle',
  job_id: 'job',
  kind: 'output',
  name: 'bundle.zip',
  storage_path: 'job/output/bundle.zip',
  mime_type: 'application/zip',
  size_bytes: 0,
  created_at: '2025-03-01T08:00:00Z',
} as JobArtifact;

function Page() {
  const [open, setOpen] = useState<ArchiveEntry | null>(null);
  return (
    <>
      <ArchiveBrowser artifact={ARCHIVE} id="arc" onView={(entry) => setOpen(entry)} />
      {open && (
        <div id="shown" style={{ width: 800 }}>
          <ArchiveEntryViewer key={open.path} artifact={ARCHIVE} entry={open} id="entry" />
        </div>
      )}
    </>
  );
}

function show(archive: number[]): void {
  void translator.changeLanguage('en');
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queryClient.setQueryData(queryKeys.artifactBytes(ARCHIVE.storage_path), new Uint8Array(archive));
  const store = createStore();
  store.set(queryClientAtom, queryClient);
  createRoot(document.body.appendChild(document.createElement('main'))).render(
    <IxApplicationContext>
      <QueryClientProvider client={queryClient}>
        <Provider store={store}>
          <Page />
        </Provider>
      </QueryClientProvider>
    </IxApplicationContext>,
  );
}

Object.assign(window, { corvaneViewers: { show } });
document.body.dataset.ready = 'true';
