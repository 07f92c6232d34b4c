// The quotation editor's save against a colleague's edit, against the stand-in with the real
// engine: the editing surface beside the organisation's panels (colleagueEdit.test.tsx). An edit
// made while a save is held, and a version another window opened meanwhile, lose nothing typed
// without a word.
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import { FINISH, seedQuotationTask } from '../../tests/quotationTaskFixture';
import { fixtureDoc, quoteEngine } from '../../tests/quoteEngine';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { translator } = await import('../i18n/translator');
const { saveManualRevision } = await import('../review/manualRevision');
const { deleteVersionOf } = await import('../jobs/taskService');
const { errorText } = await import('../ui/format');
const { docFromQuote } = await import('../quote/documents');
const { previewQuotation } = await import('../quote/engine');
const { EditorSession } = await import('../quote/editor/session');
const { RevisionSave } = await import('../quote/editor/revisionSave');
type Job = import('../data/records').Job;

describe("the quotation editor's save meets a colleague", () => {
  let owner: string;
  beforeEach(async () => {
    owner = await signInUser(backend);
  });

  /** An editor on R1 of the cabinet with one quantity changed; `run` saves it as the page does. */
  function editor() {
    const { root, r1 } = seedQuotationTask(standin, owner);
    const task = { ...root, current_version_id: r1.id };
    const doc = fixtureDoc('cabinet.json');
    Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
    const quote = previewQuotation(quoteEngine, doc, 'QT-20250301-001-R1', '2025-03-01', 'en', false).quote!;
    const toast = vi.fn();
    const client = testQueryClient();
    const services = {
      t: translator.getFixedT('en'),
      confirm: async () => true,
      toast,
      libraryMaterials: () => null,
      setMaterials: vi.fn(),
      isPricingConflict: () => false,
      isAdmin: () => false,
      errorText,
      navigate: vi.fn(),
      rootOf: () => null,
    };
    const session = new EditorSession({ engine: quoteEngine, saved: docFromQuote(quote), number: quote.number, locale: 'en' }, services, 'QT-20250301-001-R2', '2025-03-01');
    const save = new RevisionSave(session, { ...services, save: (input) => saveManualRevision(client, input), deleteVersion: (version) => deleteVersionOf(client, version) });
    const edited = structuredClone(session.current);
    edited.draft.items![0]!.quantity = 3;
    session.history.push(edited);
    const onDone = vi.fn();
    const run = () => save.save({ task, versions: [r1] as readonly Job[], shown: r1 }, onDone);
    return { root, session, save, toast, onDone, run };
  }

  test('an edit while the save is held is refused in plain view, and the saved version is what was saved', async () => {
    const { session, onDone, run } = editor();
    let release: (() => void) | undefined;
    standin.faults.before(FINISH, () => new Promise<void>((resolve) => (release = resolve)));
    const saving = run();
    await vi.waitFor(() => expect(release).toBeDefined());
    const shown = session.current;
    await session.rowAction('client', 'remove', ['draft.items.0']);
    // The screen draws the sheets inert and busy while `saving`: the edit is visibly not taken.
    expect(session.saving).toBe(true);
    expect(session.current).toBe(shown);
    release!();
    await saving;
    expect(onDone).toHaveBeenCalledWith(expect.objectContaining({ revision_no: 2 }));
  });

  test('a version a colleague opened meanwhile refuses the save with a warning, and the edits stay', async () => {
    const { root, session, toast, onDone, run } = editor();
    const edited = session.current;
    seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'manual', status: 'queued' });
    await run();
    expect(toast.mock.calls.at(-1)).toEqual(['warning', 'Working on R2: finish or cancel it first']);
    expect(session.current).toBe(edited);
    expect(onDone).not.toHaveBeenCalled();
  });
});
