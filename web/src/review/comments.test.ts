// Comment writes against the stand-in: drafts only, the file list guarded by updated_at with
// three tries, uploads that are taken back when they cannot be listed, and put back.
import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { jobsBackend, nextId, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import type { Row } from '../../standin/db';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const service = await import('./comments');
const { CommentChangingError, CommentFilesClosedError, CommentNotDraftError, ForeignCommentFileError, PutBackError, TooManyFilesError } = await import('./errors');
const { queryKeys } = await import('../data/queryKeys');
type ReviewComment = import('./model').ReviewComment;

const BUCKET = 'job-artifacts';
let owner: string;
let taskId: string;
let versionId: string;
let client: QueryClient;

beforeEach(async () => {
  standin.faults.clear();
  standin.storage.refuse = null;
  owner = await signInUser(backend);
  taskId = seedJob(standin, owner, { status: 'succeeded' }).id as string;
  versionId = seedJob(standin, owner, { revision_of: taskId, revision_no: 1, revision_kind: 'agent', status: 'succeeded' }).id as string;
  client = testQueryClient();
});

function seedComment(fields: Row = {}): ReviewComment {
  return standin.seed('job_comments', { id: nextId(), task_id: taskId, job_id: versionId, body: 'Bend radius too small', anchor: null, files: [], ...fields })[0] as unknown as ReviewComment;
}

const stored = (row: ReviewComment) => standin.db.find('job_comments', 'id', row.id) as unknown as ReviewComment | undefined;
const pathsUnder = (folder: string) => standin.storage.paths(BUCKET).filter((path) => path.startsWith(`${folder}/`));
const file = (name: string, text = `bytes of ${name}`, type = 'image/png') => new File([text], name, { type });
/** Writes the row as another user's edit would, so its updated_at moves on. */
const touch = (row: ReviewComment) => standin.db.update('job_comments', standin.db.find('job_comments', 'id', row.id)!, { body: `${Math.random()}` });
const submit = (row: ReviewComment) => standin.db.update('job_comments', standin.db.find('job_comments', 'id', row.id)!, { submitted_in: versionId });
const cacheList = (rows: ReviewComment[]) => client.setQueryData(queryKeys.taskComments(taskId), rows);
const cached = () => client.getQueryData<ReviewComment[]>(queryKeys.taskComments(taskId));
async function storedType(path: string): Promise<string> {
  const { data, error } = await backend.backendClient.storage.from(BUCKET).download(path);
  if (error) throw error;
  return data.type;
}
const uploadsTo = (row: ReviewComment) => standin.calls('storage').filter((call) => call.method === 'POST' && call.path.includes(`review/${row.id}/`));

describe('reading', () => {
  it('lists the task\'s comments by creation time, then id', async () => {
    const later = seedComment({ created_at: '2026-01-02T00:00:00Z' });
    const b = seedComment({ id: '00000000-0000-4000-8000-ffffffffff02', created_at: '2026-01-01T00:00:00Z' });
    const a = seedComment({ id: '00000000-0000-4000-8000-ffffffffff01', created_at: '2026-01-01T00:00:00Z' });
    const otherTask = seedJob(standin, owner, { status: 'succeeded' }).id as string;
    standin.seed('job_comments', { task_id: otherTask, job_id: otherTask, body: 'elsewhere' });
    expect((await service.fetchTaskComments(taskId)).map((row) => row.id)).toEqual([a.id, b.id, later.id]);
    expect(standin.misuses).toEqual([]);
  });

  it('another user sees none of them', async () => {
    seedComment();
    await signInUser(backend);
    expect(await service.fetchTaskComments(taskId)).toEqual([]);
  });
});

describe('create, update, delete', () => {
  it('creates a draft on the current succeeded version and appends it to the cached list', async () => {
    const before = seedComment();
    cacheList([before]);
    const row = await service.createComment(client, { taskId, jobId: versionId, body: 'Hole too close', anchor: { kind: 'part', view: 'header', target: 'part:A', label: 'A' } });
    expect(row).toMatchObject({ task_id: taskId, job_id: versionId, submitted_in: null, files: [], anchor: { target: 'part:A' } });
    expect(cached()!.map((c) => c.id)).toEqual([before.id, row.id]);
  });

  it('a read that started before a draft was saved answers after it, and the saved draft stays listed', async () => {
    const before = seedComment();
    const observer = new QueryObserver(client, service.taskCommentsQuery(taskId));
    const stop = observer.subscribe(() => undefined);
    try {
      await vi.waitFor(() => expect(cached()?.map((c) => c.id)).toEqual([before.id]));
      let made: ReviewComment | undefined;
      standin.faults.before({ area: 'rest', method: 'GET', path: 'job_comments' }, async () => {
        made = await service.createComment(client, { taskId, jobId: versionId, body: 'Hole too close', anchor: null });
        // This read answers as it would have before the save; the ones after it see the row again.
        const row = standin.db.find('job_comments', 'id', made.id)!;
        standin.db.delete('job_comments', row);
        standin.faults.before({ area: 'rest', method: 'GET', path: 'job_comments' }, () => void standin.db.insert('job_comments', row));
      });
      void observer.refetch();
      await vi.waitFor(() => expect(made).toBeDefined());
      await vi.waitFor(() => expect(client.getQueryState(queryKeys.taskComments(taskId))?.fetchStatus).toBe('idle'));
      expect(cached()!.map((c) => c.id)).toEqual([before.id, made!.id]);
    } finally {
      stop();
    }
  });

  it('a copy older than the cached one does not replace it', async () => {
    const row = seedComment({ updated_at: '2026-01-02T00:00:00Z', body: 'newer' });
    cacheList([row]);
    service.applyCommentRow(client, { ...row, body: 'older', updated_at: '2026-01-01T00:00:00Z' });
    expect(cached()![0]!.body).toBe('newer');
  });

  it('the backend refuses a comment on an older version with 42501', async () => {
    await expect(service.createComment(client, { taskId, jobId: taskId, body: 'x', anchor: null })).rejects.toMatchObject({ code: '42501' });
    const running = seedJob(standin, owner, { revision_of: taskId, revision_no: 2, revision_kind: 'agent', status: 'running' }).id as string;
    standin.db.update('jobs', standin.db.find('jobs', 'id', taskId)!, { current_version_id: running });
    await expect(service.createComment(client, { taskId, jobId: running, body: 'x', anchor: null })).rejects.toMatchObject({ code: '42501' });
  });

  it('updates a draft\'s body in the cache; a submitted one is CommentNotDraftError and the list is read again', async () => {
    const row = seedComment();
    cacheList([row]);
    const updated = await service.updateComment(client, { comment: row, body: 'New text' });
    expect(updated.body).toBe('New text');
    expect(cached()![0]!.body).toBe('New text');
    submit(row);
    await expect(service.updateComment(client, { comment: row, body: 'Again' })).rejects.toBeInstanceOf(CommentNotDraftError);
    expect(stored(row)!.body).toBe('New text');
    expect(client.getQueryState(queryKeys.taskComments(taskId))!.isInvalidated).toBe(true);
  });

  it('deleting a draft removes its listed files and everything else in its folder', async () => {
    const id = nextId();
    const folder = `${taskId}/review/${id}`;
    standin.storage.put(BUCKET, `${folder}/u1-a.png`, 'a');
    standin.storage.put(BUCKET, `${folder}/stray-b.png`, 'b');
    standin.storage.put(BUCKET, `${taskId}/review/${nextId()}/keep.png`, 'other comment');
    const row = seedComment({ id, files: [{ path: `${folder}/u1-a.png`, name: 'a.png' }] });
    cacheList([row]);
    await service.deleteComment(client, row);
    expect(stored(row)).toBeUndefined();
    expect(pathsUnder(folder)).toEqual([]);
    expect(pathsUnder(`${taskId}/review`)).toHaveLength(1);
    expect(cached()).toEqual([]);
  });

  it('deleting a draft someone submitted a moment ago fails with CommentNotDraftError and keeps it', async () => {
    const row = seedComment();
    submit(row);
    await expect(service.deleteComment(client, row)).rejects.toBeInstanceOf(CommentNotDraftError);
    expect(stored(row)).toBeDefined();
  });

  it('deleting a draft someone already deleted succeeds', async () => {
    const row = seedComment();
    cacheList([row]);
    standin.db.delete('job_comments', standin.db.find('job_comments', 'id', row.id)!);
    await service.deleteComment(client, row);
    expect(cached()).toEqual([]);
  });

  it('files that cannot be removed do not fail the delete', async () => {
    const row = seedComment();
    standin.storage.put(BUCKET, `${taskId}/review/${row.id}/x.png`, 'x');
    standin.faults.failOn({ area: 'storage', method: 'POST', path: `object/list/${BUCKET}` }, { status: 500, body: { message: 'down' } });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await service.deleteComment(client, row);
    expect(stored(row)).toBeUndefined();
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});

describe('adding files', () => {
  it('adding 3 files to a comment that holds 8 fails with room 2 before anything is uploaded', async () => {
    const files = Array.from({ length: 8 }, (_, i) => ({ path: `${taskId}/review/x/${i}.png`, name: `${i}.png` }));
    const row = seedComment({ files });
    const error = await service.addCommentFiles(client, { comment: row, files: [file('a.png'), file('b.png'), file('c.png')] }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TooManyFilesError);
    expect((error as InstanceType<typeof TooManyFilesError>).left).toBe(2);
    expect((error as Error).message).toBe('A comment takes at most 10 files: this one can take 2 more.');
    expect(uploadsTo(row)).toEqual([]);
  });

  it('a.png twice gives a.png and a (2).png; a name of two dots becomes "file"', async () => {
    const row = seedComment();
    cacheList([row]);
    const after = await service.addCommentFiles(client, { comment: row, files: [file('a.png'), file('a.png', 'second'), file('..', 'dots', '')] });
    expect(after.files.map((f) => f.name)).toEqual(['a.png', 'a (2).png', 'file']);
    for (const listed of after.files) {
      expect(listed.path).toMatch(new RegExp(`^${taskId}/review/${row.id}/[0-9a-f-]{36}-`));
      expect(standin.storage.get(BUCKET, listed.path)).toBeDefined();
    }
    expect(standin.storage.get(BUCKET, after.files[1]!.path)!.toString()).toBe('second');
    expect(cached()![0]!.files).toHaveLength(3);
    expect(await storedType(after.files[0]!.path)).toBe('image/png');
    expect(await storedType(after.files[2]!.path)).toBe('application/octet-stream');
  });

  it('a storage refusal means the comment takes no more files', async () => {
    const row = seedComment();
    standin.storage.refuse = { operations: ['upload'], prefix: `${taskId}/review/` };
    await expect(service.addCommentFiles(client, { comment: row, files: [file('a.png')] })).rejects.toBeInstanceOf(CommentFilesClosedError);
    expect(stored(row)!.files).toEqual([]);
  });

  it('a submitted comment refuses before uploading', async () => {
    const row = seedComment();
    submit(row);
    await expect(service.addCommentFiles(client, { comment: row, files: [file('a.png')] })).rejects.toBeInstanceOf(CommentNotDraftError);
    expect(uploadsTo(row)).toEqual([]);
  });

  it('a file list that changes under two tries is listed on the third', async () => {
    const row = seedComment();
    const patch = { area: 'rest' as const, method: 'PATCH', path: 'job_comments' };
    standin.faults.before(patch, () => void touch(row), 1);
    standin.faults.before(patch, () => void touch(row), 2);
    const after = await service.addCommentFiles(client, { comment: row, files: [file('a.png')] });
    expect(after.files.map((f) => f.name)).toEqual(['a.png']);
    expect(stored(row)!.files).toHaveLength(1);
  });

  it('a file list that changes under all three tries gives CommentChangingError and the upload is removed', async () => {
    const row = seedComment();
    const patch = { area: 'rest' as const, method: 'PATCH', path: 'job_comments' };
    for (const nth of [1, 2, 3]) standin.faults.before(patch, () => void touch(row), nth);
    await expect(service.addCommentFiles(client, { comment: row, files: [file('a.png')] })).rejects.toBeInstanceOf(CommentChangingError);
    expect(stored(row)!.files).toEqual([]);
    expect(pathsUnder(`${taskId}/review/${row.id}`)).toEqual([]);
    expect(client.getQueryState(queryKeys.taskComments(taskId))).toBeUndefined();
  });

  it('a tenth file listed meanwhile by someone else refuses the eleventh and removes its upload', async () => {
    const files = Array.from({ length: 9 }, (_, i) => ({ path: `${taskId}/review/x/${i}.png`, name: `${i}.png` }));
    const row = seedComment({ files });
    standin.faults.before({ area: 'rest', method: 'PATCH', path: 'job_comments' }, () => {
      standin.db.update('job_comments', standin.db.find('job_comments', 'id', row.id)!, { files: [...files, { path: 'p', name: 'ten.png' }] });
    });
    const error = await service.addCommentFiles(client, { comment: row, files: [file('a.png')] }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TooManyFilesError);
    expect((error as InstanceType<typeof TooManyFilesError>).left).toBe(0);
    expect(pathsUnder(`${taskId}/review/${row.id}`)).toEqual([]);
  });

  it('a snapshot is added as snapshot.png of type image/png', async () => {
    const row = seedComment();
    const after = await service.attachSnapshot(client, { comment: row, snapshot: Promise.resolve(new Blob(['png'])) });
    expect(after.files.map((f) => f.name)).toEqual(['snapshot.png']);
    expect((await storedType(after.files[0]!.path))).toBe('image/png');
  });

  it('removing a file takes it off the list and out of storage', async () => {
    const row = seedComment();
    const after = await service.addCommentFiles(client, { comment: row, files: [file('a.png'), file('b.png')] });
    const gone = after.files[0]!;
    const left = await service.removeCommentFile(client, { comment: after, file: gone });
    expect(left.files.map((f) => f.name)).toEqual(['b.png']);
    expect(standin.storage.get(BUCKET, gone.path)).toBeUndefined();
  });
});

describe('put back', () => {
  const t = (key: string, values?: Record<string, unknown>) => `${key}${values ? JSON.stringify(values) : ''}`;

  function submitted(name: string, files: string[] = []): ReviewComment {
    const id = nextId();
    const listed = files.map((fileName, i) => {
      const path = `${taskId}/review/${id}/u${i}-${fileName}`;
      standin.storage.put(BUCKET, path, `bytes of ${fileName}`);
      return { path, name: fileName };
    });
    return seedComment({ id, body: name, job_id: taskId, files: listed, submitted_in: versionId, anchor: { kind: 'part', view: 'header', target: `part:${name}`, label: name } });
  }

  it('copies the comments with their files into drafts on the current version, in the order asked', async () => {
    const a = submitted('A', ['a.png', 'a (2).png']);
    const b = submitted('B');
    cacheList([a, b]);
    const { drafts, versionId: on } = await service.putBackComments(client, { taskId, ids: [b.id, a.id, b.id] });
    expect(on).toBe(versionId);
    expect(drafts.map((d) => d.body)).toEqual(['B', 'A']);
    for (const d of drafts) expect(d).toMatchObject({ job_id: versionId, submitted_in: null });
    expect(drafts[1]!.anchor).toEqual(a.anchor);
    expect(drafts[1]!.files.map((f) => f.name)).toEqual(['a.png', 'a (2).png']);
    for (const f of drafts[1]!.files) {
      expect(f.path.startsWith(`${taskId}/review/${drafts[1]!.id}/`)).toBe(true);
      expect(standin.storage.get(BUCKET, f.path)).toBeDefined();
    }
    expect(stored(a)!.submitted_in).toBe(versionId);
    expect(client.getQueryState(queryKeys.taskComments(taskId))!.isInvalidated).toBe(true);
  });

  it('a second file copy failing takes back the first and second new drafts and names the file', async () => {
    const first = submitted('A');
    const second = submitted('B', ['b1.dxf', 'b2.dxf']);
    const third = submitted('C');
    standin.faults.failOn({ area: 'storage', method: 'POST', path: 'object/copy' }, { status: 500, body: { statusCode: '500', error: 'down', message: 'copy failed' } }, 2);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = await service.putBackComments(client, { taskId, ids: [first.id, second.id, third.id] }).catch((e: unknown) => e);
    warn.mockRestore();
    expect(error).toBeInstanceOf(PutBackError);
    expect(error).toMatchObject({ step: 'copy', file: 'b2.dxf', left: 0 });
    expect(standin.db.rows('job_comments').filter((row) => row.task_id === taskId && row.submitted_in === null)).toEqual([]);
    // Only the three originals' files are left.
    expect(standin.storage.paths(BUCKET).filter((p) => p.startsWith(`${taskId}/review/`)).sort()).toEqual(second.files.map((f) => f.path).sort());
    expect(service.putBackErrorText(error, t)).toBe('review.result.putBackFailed{"why":"review.result.putBackStep.copy{\\"name\\":\\"b2.dxf\\"}"}');
  });

  it('a draft that cannot be taken back is counted in left', async () => {
    const first = submitted('A');
    const second = submitted('B', ['b.dxf']);
    standin.faults.failOn({ area: 'storage', method: 'POST', path: 'object/copy' }, { status: 500, body: { message: 'copy failed' } });
    standin.faults.failOn({ area: 'rest', method: 'DELETE', path: 'job_comments' }, { status: 500, body: { code: 'XX000', message: 'down' } }, 1);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = await service.putBackComments(client, { taskId, ids: [first.id, second.id] }).catch((e: unknown) => e);
    warn.mockRestore();
    // Newest first: the second draft's delete fails, the first one goes.
    expect(error).toMatchObject({ step: 'copy', left: 1 });
    expect(standin.db.rows('job_comments').filter((row) => row.task_id === taskId && row.submitted_in === null).map((row) => row.body)).toEqual(['B']);
    expect(service.putBackErrorText(error, t)).toContain('review.result.putBackFailedLeft');
  });

  it.each([
    ['missing', () => [nextId()]],
  ])('a comment that is gone is step %s', async (step, ids) => {
    const a = submitted('A');
    await expect(service.putBackComments(client, { taskId, ids: [a.id, ...ids()] })).rejects.toMatchObject({ step });
    expect(standin.db.rows('job_comments').filter((row) => row.task_id === taskId)).toHaveLength(1);
  });

  it('a current version that takes no comments is step refused', async () => {
    const a = submitted('A');
    const running = seedJob(standin, owner, { revision_of: taskId, revision_no: 2, revision_kind: 'agent', status: 'running' }).id as string;
    standin.db.update('jobs', standin.db.find('jobs', 'id', taskId)!, { current_version_id: running });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(service.putBackComments(client, { taskId, ids: [a.id] })).rejects.toMatchObject({ step: 'refused' });
    warn.mockRestore();
  });

  it('a failing current-version call is step current; a failing read is step read', async () => {
    const a = submitted('A');
    standin.faults.failOn({ area: 'rest', path: 'rpc/task_current_version' }, { status: 500, body: { code: 'XX000', message: 'down' } });
    await expect(service.putBackComments(client, { taskId, ids: [a.id] })).rejects.toMatchObject({ step: 'current' });
    standin.faults.failOn({ area: 'rest', method: 'GET', path: 'job_comments' }, { status: 500, body: { code: 'XX000', message: 'down' } });
    await expect(service.putBackComments(client, { taskId, ids: [a.id] })).rejects.toMatchObject({ step: 'read' });
  });

  it('a draft submitted elsewhere before its files are listed is step taken', async () => {
    const a = submitted('A', ['a.png']);
    standin.faults.before({ area: 'rest', method: 'PATCH', path: 'job_comments' }, () => {
      const draft = standin.db.rows('job_comments').find((row) => row.task_id === taskId && row.submitted_in === null)!;
      standin.db.update('job_comments', draft, { submitted_in: versionId });
    });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const error = await service.putBackComments(client, { taskId, ids: [a.id] }).catch((e: unknown) => e);
    warn.mockRestore();
    // The submitted draft is no longer ours to take back, and is not counted.
    expect(error).toMatchObject({ step: 'taken', left: 0 });
  });

  it('an error of another kind reads as step other', () => {
    expect(service.putBackErrorText(new Error('x'), t)).toBe('review.result.putBackFailed{"why":"review.result.putBackStep.other"}');
  });

  it('a step that got no answer says the server could not be reached', () => {
    const error = new PutBackError('copy', new TypeError('Load failed'), 0, 'b2.dxf');
    expect(service.putBackErrorText(error, t)).toBe('review.result.putBackFailed{"why":"network.unreachable"}');
  });
});

// The file list is row data that anyone who may write the row writes: a listed path that is not
// one of the comment's own files must reach no object, though the storage rules would allow it.
describe.each([
  ['another job\'s output', (_folder: string, otherJob: string) => ({ listed: `${otherJob}/output/result.dxf`, reached: `${otherJob}/output/result.dxf` })],
  ['another comment\'s file', () => {
    const path = `${taskId}/review/${nextId()}/u1-a.png`;
    return { listed: path, reached: path };
  }],
  ['a climb out of the comment\'s folder', (folder: string) => {
    const other = nextId();
    return { listed: `${folder}/../${other}/u1-a.png`, reached: `${taskId}/review/${other}/u1-a.png` };
  }],
])('a listed path to %s', (_, foreignPath) => {
  let row: ReviewComment;
  let own: { path: string; name: string };
  let foreign: { path: string; name: string };
  let reached: string;
  let warn: ReturnType<typeof vi.spyOn>;
  let logStart: number;

  beforeEach(() => {
    logStart = standin.log.length;
    const id = nextId();
    const folder = `${taskId}/review/${id}`;
    const otherJob = seedJob(standin, owner, { status: 'succeeded' }).id as string;
    const paths = foreignPath(folder, otherJob);
    reached = paths.reached;
    standin.storage.put(BUCKET, reached, 'theirs');
    own = { path: `${folder}/u1-own.png`, name: 'own.png' };
    standin.storage.put(BUCKET, own.path, 'ours');
    foreign = { path: paths.listed, name: 'theirs.dxf' };
    row = seedComment({ id, files: [own, foreign] });
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    return () => warn.mockRestore();
  });

  const copies = () => standin.log.slice(logStart).filter((e) => e.area === 'storage' && e.path === 'object/copy');

  it('deleting the comment removes its own files and leaves that object', async () => {
    await service.deleteComment(client, row);
    expect(stored(row)).toBeUndefined();
    expect(standin.storage.get(BUCKET, own.path)).toBeUndefined();
    expect(standin.storage.get(BUCKET, reached)?.toString()).toBe('theirs');
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('outside'), expect.objectContaining({ path: foreign.path }));
  });

  it('removing it takes it off the list and leaves that object', async () => {
    const after = await service.removeCommentFile(client, { comment: row, file: foreign });
    expect(after.files).toEqual([own]);
    expect(standin.storage.get(BUCKET, reached)?.toString()).toBe('theirs');
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('outside'), expect.objectContaining({ path: foreign.path }));
  });

  it('putting the comment back fails at that file\'s copy, copying it nowhere', async () => {
    submit(row);
    const error = await service.putBackComments(client, { taskId, ids: [row.id] }).catch((e: unknown) => e);
    expect(error).toMatchObject({ step: 'copy', file: 'theirs.dxf', left: 0 });
    expect((error as InstanceType<typeof PutBackError>).why).toBeInstanceOf(ForeignCommentFileError);
    // Only its own file, listed first, was copied; the draft and that copy were taken back.
    expect(copies()).toHaveLength(1);
    expect(standin.db.rows('job_comments').filter((r) => r.task_id === taskId && r.submitted_in === null)).toEqual([]);
  });

  it('downloading it is refused; the comment\'s own file downloads', async () => {
    const save = vi.fn(async (blob: Blob, name: string) => `/saved/${name} ${await blob.text()}`);
    await expect(service.downloadCommentFile({ comment: row, file: foreign }, save)).rejects.toBeInstanceOf(ForeignCommentFileError);
    expect(save).not.toHaveBeenCalled();
    expect(await service.downloadCommentFile({ comment: row, file: own }, save)).toBe('/saved/own.png ours');
  });
});

it('puts back more than 100 comments, reading them in slices the backend takes', async () => {
  const sources = Array.from({ length: 101 }, (_, i) => seedComment({ body: `c${i}`, job_id: taskId, submitted_in: versionId }));
  const { drafts } = await service.putBackComments(client, { taskId, ids: sources.map((row) => row.id) });
  expect(drafts.map((d) => d.body)).toEqual(sources.map((row) => row.body));
  expect(standin.misuses).toEqual([]);
  // Two hundred round trips: room for a loaded machine.
}, 30_000);

it('counts every comments write but a download as saving', async () => {
  const { MutationObserver } = await import('@tanstack/react-query');
  const { mutationKeys } = await import('../data/mutationKeys');
  let open!: () => void;
  const gate = new Promise<void>((resolve) => (open = resolve));
  const run = (mutationKey: readonly string[]) => new MutationObserver(client, { mutationKey, mutationFn: () => gate }).mutate();
  const download = run(mutationKeys.comments.download);
  expect(service.commentsBusy(client)).toBe(false);
  const other = run(['versions', 'delete']);
  expect(service.commentsBusy(client)).toBe(false);
  const snapshot = run(mutationKeys.comments.snapshot);
  expect(service.commentsBusy(client)).toBe(true);
  open();
  await Promise.all([download, other, snapshot]);
  expect(service.commentsBusy(client)).toBe(false);
});
