// A page holding the quotation editor as the job page mounts it (lazily, with the real engine
// module), for the browser tests: a quotation priced from one of the engine's fixtures becomes the
// shown version's data file, its bytes put into the query cache as if downloaded.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createStore, Provider } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { lazy, Suspense } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { createHashRouter, RouterProvider } from 'react-router';
import { queryKeys } from '../../../src/data/queryKeys';
import type { Job, JobArtifact } from '../../../src/data/records';
import { loadEveryLanguage, translator } from '../../../src/i18n/translator';
import { loadQuoteEngine, previewQuotation } from '../../../src/quote/engine';
import type { Doc } from '../../../src/quote/records';
// In the application the session lives in the first screen's chunk, and the backend library it
// loads on demand stays out of it; held here too, the page's chunks are cut as the application's.
import '../../../src/state/session';
import { installDropdownMotion } from '../../../src/ui/motion';
import { sanitizeHtml } from '../../../src/viewers/sanitizeHtml';

// The editor itself, not through the feature's index: the index loads the engine lazily, which
// this page has already taken whole for its own pricing.
const QuotationEditor = lazy(() => import('../../../src/quote/editor/QuotationEditor'));

const DATA: JobArtifact = {
  id: 'data',
  job_id: 'version',
  kind: 'output',
  name: 'quotation.json',
  storage_path: 'version/output/quotation.json',
  mime_type: 'application/json',
  size_bytes: 0,
  created_at: '2025-03-01T08:00:00Z',
};

const job = (id: string, lastRevision: number | null): Job =>
  ({ id, options: {}, last_revision_no: lastRevision, revision_no: 0, status: 'succeeded' }) as unknown as Job;

let root: Root | null = null;
let router: ReturnType<typeof createHashRouter> | null = null;

/** Prices the document as the agent's version would have, and opens the editor on it. */
async function open(docText: string, options: { language?: string; locale?: string; number?: string } = {}): Promise<void> {
  // A signed-in screen: every string table is there before it shows.
  await loadEveryLanguage();
  await translator.changeLanguage(options.language ?? 'en');
  const engine = await loadQuoteEngine();
  const doc = JSON.parse(docText) as Doc;
  const priced = previewQuotation(engine, doc, options.number ?? 'QT-20250301-001', '2025-03-01', options.locale ?? 'en', false);
  if (!priced.quote) throw new Error(`the fixture did not price: ${JSON.stringify(priced.errors)}`);
  const store = createStore();
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  store.set(queryClientAtom, queryClient);
  queryClient.setQueryData(queryKeys.artifactBytes(DATA.storage_path), new TextEncoder().encode(JSON.stringify(priced.quote)));
  root?.unmount();
  // Where the benchmark's clock of the editor's opening starts.
  (window as unknown as { qeRenderAt?: number }).qeRenderAt = performance.now();
  const host = document.getElementById('root')!;
  root = createRoot(host);
  // A data router, as the app's: the editor's unsaved guard holds navigation through it.
  router = createHashRouter([
    {
      path: '*',
      element: (
        <Suspense fallback={<p>loading</p>}>
          <QuotationEditor job={job('version', null)} task={job('task', 1)} versions={[]} data={DATA} onDone={() => undefined} />
        </Suspense>
      ),
    },
  ]);
  root.render(
    <QueryClientProvider client={queryClient}>
      <Provider store={store}>
        <IxApplicationContext>
          <RouterProvider router={router} />
        </IxApplicationContext>
      </Provider>
    </QueryClientProvider>,
  );
}

export interface PreviewTimes {
  /** The engine's interactive preview. */
  ms: number;
  /** Sanitising each of its documents. */
  sanitizeClient: number;
  sanitizeInternal: number;
  client: number;
  internal: number;
}

/** The engine's interactive preview of a document and the sanitising of its documents, each timed over a few runs. */
async function preview(docText: string, runs = 3): Promise<PreviewTimes> {
  const engine = await loadQuoteEngine();
  const doc = JSON.parse(docText) as Doc;
  const result = previewQuotation(engine, doc, 'QT-1', '2025-03-01', 'zh-CN', true);
  const timed = (run: () => unknown) => {
    run();
    const start = performance.now();
    for (let k = 0; k < runs; k += 1) run();
    return (performance.now() - start) / runs;
  };
  return {
    ms: timed(() => previewQuotation(engine, doc, 'QT-1', '2025-03-01', 'zh-CN', true)),
    sanitizeClient: timed(() => sanitizeHtml(result.client_html ?? '')),
    sanitizeInternal: timed(() => sanitizeHtml(result.internal_html ?? '')),
    client: result.client_html?.length ?? 0,
    internal: result.internal_html?.length ?? 0,
  };
}

installDropdownMotion();
/** An in-app navigation away from the editor, as a link of the app makes. */
const leave = (to: string) => void router?.navigate(to);

Object.assign(window, { qeHarness: { open, preview, leave } });
document.body.dataset.ready = 'true';
