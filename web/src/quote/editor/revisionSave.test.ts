// Saving an edited quotation against the stand-in with the real engine: the files of the made
// version, each outcome's toast from a fault at its step, the leftover carried into the next
// save, the removal of a blocking draft, Discard, and the unsaved guard.
import type { QueryClient } from '@tanstack/react-query';
import { strFromU8, unzipSync } from 'fflate';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser, testQueryClient } from '../../../tests/jobsBackend';
import { BUCKET, CREATE, DELETE_ROW, FINISH, SERVER_DOWN, seedQuotationTask, STORAGE_DOWN, UPLOAD } from '../../../tests/quotationTaskFixture';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';

vi.mock('../../data/backendClient', async () => (await import('../../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { saveManualRevision } = await import('../../review/manualRevision');
const { deleteVersionOf } = await import('../../jobs/taskService');
const { translator } = await import('../../i18n/translator');
// The editor hands the session the one failure text.
const { docFromQuote } = await import('../documents');
const { previewQuotation } = await import('../engine');
const { deepCopy } = await import('../paths');
const { EditorSession } = await import('./session');
const { RevisionSave } = await import('./revisionSave');
const { revisionFiles, XLSX_TYPE } = await import('./revisionFiles');
type Job = import('../../data/records').Job;
type Doc = import('../records').Doc;

const NUMBER = 'QT-20250301-001';
const DATE = '2025-03-01';

/** The cabinet fixture with its errors mended, so that it prices completely. */
function cabinet(): Doc {
  const doc = fixtureDoc('cabinet.json');
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  return doc;
}

let owner: string;
let root: Job;
let r1: Job;
let client: QueryClient;

beforeEach(async () => {
  standin.faults.clear();
  owner = await signInUser(backend);
  ({ root, r1 } = seedQuotationTask(standin, owner));
  root = { ...root, current_version_id: r1.id };
  client = testQueryClient();
});

/** An editor opened on R1 of the cabinet, with one quantity changed. */
function editor({ edited = true, confirm = true } = {}) {
  const quote = previewQuotation(quoteEngine, cabinet(), `${NUMBER}-R1`, DATE, 'en', false).quote!;
  const toast = vi.fn();
  const ask = vi.fn(async () => confirm);
  const services = {
    t: translator.getFixedT('en'),
    confirm: ask,
    toast,
    libraryMaterials: () => null,
    setMaterials: vi.fn(),
    isPricingConflict: () => false,
    isAdmin: () => false,
    navigate: vi.fn(),
    rootOf: () => null,
  };
  const session = new EditorSession({ engine: quoteEngine, saved: docFromQuote(quote), number: quote.number, locale: 'en' }, services, `${NUMBER}-R2`, DATE);
  const save = new RevisionSave(session, {
    t: services.t,
    confirm: ask,
    toast,
    save: (input) => saveManualRevision(client, input),
    deleteVersion: (version) => deleteVersionOf(client, version),
  });
  const change = (edit: (doc: Doc) => void) => {
    const copy = deepCopy(session.current);
    edit(copy);
    session.history.push(copy);
  };
  if (edited) change((doc) => void (doc.draft.items![0]!.quantity = 3));
  const onDone = vi.fn();
  const at = (versions: readonly Job[] = [r1]) => ({ task: root, versions, shown: r1 });
  const run = async (versions?: readonly Job[]) => {
    // The page numbers the revision from the task before every render.
    session.number = `${NUMBER}-R${save.revisionOf(root)}`;
    await save.save(at(versions), onDone);
  };
  return { session, save, toast, ask, onDone, change, run, at };
}

const madeVersions = () => standin.db.rows('jobs').filter((row) => row.revision_of === root.id && row.id !== r1.id);
const outputsOf = (id: unknown) => standin.db.rows('job_artifacts').filter((row) => row.job_id === id);
const lastToast = (toast: ReturnType<typeof vi.fn>) => toast.mock.calls.at(-1);

describe('a save that goes through', () => {
  it('stores the four files of the new revision in order, priced for its number, and ends the editor', async () => {
    const { save, toast, onDone, run, session } = editor();
    await run();
    const version = madeVersions()[0]!;
    expect(version).toMatchObject({ revision_no: 2, status: 'succeeded', revision_kind: 'manual' });
    const rows = outputsOf(version.id);
    expect(rows.map((row) => [row.name, row.mime_type])).toEqual([
      ['quotation-R2.html', 'text/html'],
      ['cost-breakdown-R2.html', 'text/html'],
      ['quotation-R2.xlsx', XLSX_TYPE],
      ['quotation-R2.json', 'application/json'],
    ]);
    const bytes = rows.map((row) => standin.storage.get(BUCKET, String(row.storage_path))!);
    const priced = previewQuotation(quoteEngine, session.current, `${NUMBER}-R2`, DATE, 'en', false);
    expect(bytes[0]!.toString('utf8')).toBe(priced.client_html);
    expect(bytes[1]!.toString('utf8')).toBe(priced.internal_html);
    const sheets = unzipSync(new Uint8Array(bytes[2]!));
    expect(Object.keys(sheets)).toContain('xl/workbook.xml');
    expect(Object.values(sheets).map((part) => strFromU8(part)).join('\n')).toContain(`${NUMBER}-R2`);
    expect(bytes[3]!.toString('utf8')).toBe(JSON.stringify(priced.quote, null, 2));
    const data = JSON.parse(bytes[3]!.toString('utf8'));
    expect([data.number, data.draft.items[0].quantity]).toEqual([`${NUMBER}-R2`, 3]);

    expect(lastToast(toast)).toEqual(['success', 'Saved as R2']);
    expect(onDone).toHaveBeenCalledWith(expect.objectContaining({ id: version.id }));
    expect(save.guard.pending()).toBe(false);
    expect(session.saving).toBe(false);
  });

  it('prices the files again when the backend numbers the version differently', async () => {
    // Another window made R2 meanwhile; the page still numbers the edit R2, the backend makes R3.
    seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'manual', status: 'cancelled' });
    standin.db.update('jobs', standin.db.find('jobs', 'id', root.id)!, { last_revision_no: 2 });
    const { toast, run } = editor();
    await run();
    const version = madeVersions().find((row) => row.revision_no === 3)!;
    const rows = outputsOf(version.id);
    expect(rows.map((row) => row.name)).toEqual(['quotation-R3.html', 'cost-breakdown-R3.html', 'quotation-R3.xlsx', 'quotation-R3.json']);
    const data = JSON.parse(standin.storage.get(BUCKET, String(rows[3]!.storage_path))!.toString('utf8'));
    expect(data.number).toBe(`${NUMBER}-R3`);
    expect(standin.storage.get(BUCKET, String(rows[0]!.storage_path))!.toString('utf8')).toContain(`${NUMBER}-R3`);
    expect(lastToast(toast)).toEqual(['success', 'Saved as R3']);
  });
});

describe('a save that stops', () => {
  it.each<[string, () => void, unknown[], { left: boolean }]>([
    [
      'another version opened meanwhile: the backend refuses, and the warning names it',
      () => seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'agent', status: 'queued' }),
      ['warning', 'Working on R2: finish or cancel it first'],
      { left: false },
    ],
    [
      'a server error on making the version',
      () => standin.faults.failOn(CREATE, SERVER_DOWN),
      ['error', 'server down', { title: 'Could not save as R2' }],
      { left: false },
    ],
    [
      'an upload fails and the version is removed again',
      () => standin.faults.failOn(UPLOAD, STORAGE_DOWN, 2),
      ['error', 'disk full', { title: 'Could not save as R2' }],
      { left: false },
    ],
    [
      'the finish fails and so does removing the version',
      () => {
        standin.faults.failOn(FINISH, SERVER_DOWN);
        standin.faults.failOn(DELETE_ROW, SERVER_DOWN);
      },
      ['error', 'server down (R2 is still there; the next save removes it first)', { title: 'Could not save as R2' }],
      { left: true },
    ],
    [
      'the finish was made but its answer lost after a file went missing',
      () => {
        standin.faults.before(FINISH, () => {
          const draft = madeVersions().find((row) => row.status === 'draft')!;
          standin.db.update('jobs', draft, { status: 'succeeded', finished_at: standin.db.clock.now() });
          standin.storage.drop(BUCKET, standin.storage.paths(BUCKET).find((path) => path.startsWith(`${draft.id}/revision/`))!);
        });
        standin.faults.failOn(FINISH, SERVER_DOWN);
      },
      ['error', 'R2 was made and is now current, but its files were not saved. Your edits are still here: make R1 current, then save again.'],
      { left: false },
    ],
  ])('%s', async (_name, arrange, shown, { left }) => {
    arrange();
    const { save, toast, onDone, run, session } = editor();
    const edited = session.current;
    await run();
    expect(lastToast(toast)).toEqual(shown);
    expect(onDone).not.toHaveBeenCalled();
    expect(session.current).toBe(edited);
    expect(session.saving).toBe(false);
    expect(save.leftover !== null).toBe(left);
    expect(standin.misuses).toEqual([]);
  });

  it('a leftover is carried into the next save, which removes it first and makes R3; one it cannot remove leaves the save stuck', async () => {
    standin.faults.failOn(UPLOAD, STORAGE_DOWN, 2);
    standin.faults.failOn(DELETE_ROW, SERVER_DOWN);
    const { save, toast, run, at } = editor();
    await run();
    const left = save.leftover!;
    expect(left.no).toBe(2);
    // The draft the failure left does not block the save that is to remove it.
    const draft = standin.db.find('jobs', 'id', left.id) as unknown as Job;
    expect(save.blocker(at([r1, draft]))).toBeNull();
    // R2 is used up: the button and the quotation number promise the R3 the next save makes.
    expect(save.revisionOf(root)).toBe(3);

    standin.faults.failOn(DELETE_ROW, SERVER_DOWN);
    await run([r1, draft]);
    expect(lastToast(toast)).toEqual(['error', 'R2 is still there and could not be removed: server down', { title: 'Could not save as R3' }]);
    expect(save.leftover).toEqual(left);

    await run([r1, draft]);
    expect(standin.db.find('jobs', 'id', left.id)).toBeUndefined();
    expect(lastToast(toast)).toEqual(['success', 'Saved as R3']);
    expect(save.leftover).toBeNull();
  });

  it('a server gone after the version was made says so in words, and the next save promises the number it will use', async () => {
    // The backend answers the making of R2, then is gone: the files never go up, and R2 cannot be removed.
    const passOn = globalThis.fetch;
    let gone = false;
    const spy = vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
      const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
      if (url.includes('create_manual_revision')) return passOn(input, init).finally(() => (gone = true));
      return gone ? Promise.reject(new TypeError('Load failed')) : passOn(input, init);
    });
    const { save, toast, run } = editor();
    // The page's language, as the editor's own texts are.
    await translator.changeLanguage('en');
    try {
      await run();
    } finally {
      spy.mockRestore();
      await translator.changeLanguage('zh-CN');
    }
    expect(lastToast(toast)).toEqual(['error', 'Cannot reach the server (R2 is still there; the next save removes it first)', { title: 'Could not save as R2' }]);
    expect(save.revisionOf(root)).toBe(3);
  });

  it('an incomplete pricing blocks the save with a warning, without asking the backend', async () => {
    const { toast, run, change } = editor();
    change((doc) => Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: null, density: null }));
    const creates = standin.calls('rest', CREATE.path).length;
    await run();
    expect(lastToast(toast)).toEqual(['warning', "Fix the quotation's errors before saving"]);
    expect(standin.calls('rest', CREATE.path)).toHaveLength(creates);
  });

  it('a revision number the document cannot be priced for fails the files with the unpriced text', () => {
    const doc = fixtureDoc('cabinet.json');
    const preview = previewQuotation(quoteEngine, cabinet(), `${NUMBER}-R2`, DATE, 'en', false);
    const edit = { engine: quoteEngine, doc, savedNumber: `${NUMBER}-R1`, number: `${NUMBER}-R2`, date: DATE, locale: 'en', preview };
    const t = translator.getFixedT('en');
    expect(() => revisionFiles(edit, 3, (number) => t('quoteEditor.unpriced', { number }))).toThrow(`Quotation ${NUMBER}-R3 could not be priced, so it was not saved`);
  });

  it('a save blocked beforehand names the version that became current', async () => {
    const { save, toast } = editor();
    const r2 = seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'manual', status: 'succeeded' }) as unknown as Job;
    const moved = { task: { ...root, current_version_id: r2.id }, versions: [r1, r2], shown: r1 };
    const blocker = save.blocker(moved)!;
    expect(save.blockerText(blocker, r1)).toBe('R1 is no longer the current version (R2 is): make it current, then save');
    await save.save(moved, vi.fn());
    expect(toast).not.toHaveBeenCalled();
    expect(madeVersions()).toHaveLength(1);
  });
});

describe('while a save runs', () => {
  it('the document is read-only, leaving is refused, and the edits stay exactly as saved', async () => {
    const { save, session, toast, run, change } = editor();
    change((doc) => void (doc.draft.items![0]!.quantity = 4));
    let release!: () => void;
    standin.faults.before(FINISH, () => new Promise<void>((resolve) => (release = resolve)));
    const saving = run();
    await vi.waitFor(() => expect(release).toBeDefined());
    expect(session.saving).toBe(true);
    const doc = session.current;
    session.undo();
    session.openTarget();
    await session.rowAction('client', 'remove', ['draft.items.0']);
    expect(session.current).toBe(doc);
    expect(session.canUndo).toBe(false);
    expect(session.targetOpen).toBe(false);
    expect(save.guard.pending()).toBe(true);
    expect(await save.guard.ask()).toBe(false);
    expect(lastToast(toast)).toEqual(['info', 'Saving the new version: leave once it is saved']);
    release();
    await saving;
    expect(lastToast(toast)).toEqual(['success', 'Saved as R2']);
    const data = outputsOf(madeVersions()[0]!.id).find((row) => row.name === 'quotation-R2.json')!;
    expect(JSON.parse(standin.storage.get(BUCKET, String(data.storage_path))!.toString('utf8')).draft.items[0].quantity).toBe(4);
  });
});

describe('a draft that blocks the save', () => {
  it.each<[string, Partial<Job>, string]>([
    ['left by a save', { revision_kind: 'manual' }, "R2 is what a save that didn't finish left."],
    ["left by a revision's submit", { revision_kind: 'agent' }, "R2 is what a revision's submit that didn't finish left."],
  ])('%s is offered for removal, with the matching question, and removed', async (_name, fields, question) => {
    const draft = seedJob(standin, owner, { revision_of: root.id, revision_no: 2, status: 'draft', ...fields }) as unknown as Job;
    const { save, ask, toast, at } = editor();
    const blocker = save.blocker(at([r1, draft]));
    expect(save.blockerText(blocker!, r1)).toBe('Working on R2: finish or cancel it first');
    expect(save.removableDraft(blocker)).toBe(draft);
    await save.removeDraft(draft);
    expect(ask).toHaveBeenCalledWith('Delete the unsubmitted R2', expect.stringContaining(question), 'Delete the unsubmitted R2', 'Back');
    expect(standin.db.find('jobs', 'id', draft.id)).toBeUndefined();
    expect(lastToast(toast)).toEqual(['success', 'R2 deleted']);
  });

  it('a queued version is no draft to remove; one that finished meanwhile is reported not deletable', async () => {
    const queued = seedJob(standin, owner, { revision_of: root.id, revision_no: 2, status: 'queued', revision_kind: 'agent' }) as unknown as Job;
    const { save, toast, at } = editor();
    expect(save.removableDraft(save.blocker(at([r1, queued])))).toBeNull();
    const draft = { ...queued, status: 'draft' } as Job;
    await save.removeDraft(draft);
    expect(lastToast(toast)).toEqual(['error', 'R2 could not be deleted: it is running, has finished or is gone already.', { title: 'Something went wrong' }]);
    expect(standin.db.find('jobs', 'id', queued.id)).toBeDefined();
  });
});

describe('leaving without saving', () => {
  it.each([
    ['changes and a yes', true, true, true],
    ['changes and a no', true, false, false],
    ['no changes: no question', false, false, true],
  ])('Discard with %s', async (_name, edited, yes, left) => {
    const { save, ask, onDone } = editor({ edited, confirm: yes });
    await save.discard(() => onDone());
    expect(ask).toHaveBeenCalledTimes(edited ? 1 : 0);
    expect(onDone).toHaveBeenCalledTimes(left ? 1 : 0);
    if (edited) expect(ask).toHaveBeenCalledWith('Discard', 'Discard your changes to the quotation?', 'Discard', 'Back');
  });

  it('the guard holds while the document differs from the saved one and asks the discard question', async () => {
    const unchanged = editor({ edited: false });
    expect(unchanged.save.guard.pending()).toBe(false);
    const { save, ask, session } = editor({ confirm: false });
    expect(save.guard.pending()).toBe(true);
    expect(await save.guard.ask()).toBe(false);
    expect(ask).toHaveBeenCalledWith('Discard', 'Discard your changes to the quotation?', 'Discard', 'Back');
    session.confirming = true;
    expect(save.guard.pending()).toBe(true);
    expect(await save.guard.ask()).toBe(false);
    expect(ask).toHaveBeenCalledTimes(1);
  });
});
