import { describe, expect, test } from 'vitest';
import { translator } from '../i18n/translator';
import { RedoRefusedError, RevisionFilesLostError, RevisionNotStartedError, type RevisionStep } from './revisionErrors';
import { revisionFailureLog, revisionFailureReason } from './revisionFailure';

const t = translator.getFixedT('en');
const backend = (code: string, message: string) => ({ code, message, details: null, hint: null });
const at = (step: RevisionStep, cause: unknown) => new RevisionNotStartedError(cause, null, step);

describe('revisionFailureReason', () => {
  test.each<[string, unknown, string, string[]]>([
    ['a comment edited', at('submit', backend('22023', 'comment c was edited since the revision was made')), 'A comment was changed elsewhere. The comments have been read again: check them, then start again', ['comments']],
    ['a comment taken', at('submit', backend('22023', 'comment c is not a draft of this task')), 'A comment was submitted or deleted elsewhere. The comments have been read again: check them, then start again', ['comments']],
    ['the base moved', at('submit', backend('22023', "the revision's base b is no longer current")), 'The current version changed. It has been read again: check, then start again', ['comments']],
    ['files missing', at('submit', backend('22023', "the revision's files are not all copied")), 'Not all the files the revision needs were copied: try again', []],
    ['a bad request', at('submit', backend('22023', 'the revision has no valid redo request')), 'The revision holds something the database refuses, so nothing was made (the details are in the log)', []],
    ...(['the chosen worker no longer exists', 'the chosen worker does not run engine codex', 'the chosen worker does not revise tobin'].map(
      (message): [string, unknown, string, string[]] => [message, at('submit', backend('22023', message)), t('review.dialog.workerRefused'), ['workers']],
    )),
    ['another 22023 falls through to its step', at('submit', backend('22023', 'only a draft agent revision can be submitted')), 'Submitting it failed (the details are in the log)', []],
    ['the draft gone at submit', at('submit', backend('P0002', 'job not found')), "The revision's draft was deleted elsewhere (or the task was)", []],
    ['a row gone at another step', at('copy', backend('P0002', 'gone')), 'Copying a file failed (the details are in the log)', []],
    ['another open version, at any step', at('insert', backend('23505', 'duplicate key')), 'Another revision has started', []],
    ['an insert refused', at('insert', backend('42501', 'row-level security')), "The database didn't take this revision: an admin may have just turned this agent off, or the task was deleted", ['agents']],
    ['a refusal at another step', at('copy', backend('42501', 'row-level security')), 'Copying a file failed (the details are in the log)', []],
    ['no answer from the server, at any step', at('copy', new TypeError('Load failed')), 'Cannot reach the server', []],
    ['a failed read', at('read', new Error('network')), "Reading the previous version's files failed (the details are in the log)", []],
    ['an error of no step', new Error('boom'), 'Something went wrong (the details are in the log)', []],
    ['a 22023 of no step', backend('22023', 'comment c was edited since the revision was made'), t('review.dialog.edited'), ['comments']],
  ])('%s', (_name, error, why, reread) => {
    expect(revisionFailureReason(t, error)).toEqual({ why, reread });
  });
});

test.each<[unknown, string]>([
  [at('submit', backend('22023', 'comment c was edited since')), 'The revision did not start (submit): comment c was edited since [22023]'],
  [at('read', new Error('network')), 'The revision did not start (read): network'],
  [new RedoRefusedError([{ kind: 'comments', count: 51, max: 50 }, { kind: 'invalid', detail: 'comment c has no uuid' }, { kind: 'where', id: 'c2' }]), 'The database would refuse this revision: comment c has no uuid; where of c2'],
  [new RevisionFilesLostError({ revision_no: 3 } as never, 'open'), 'The revision did not start (start): R3 was queued, but its files were removed meanwhile (open)'],
])('the log line of %s', (error, line) => {
  expect(revisionFailureLog(error)).toBe(line);
});

test('the refusal names the problems by kind', () => {
  expect(new RedoRefusedError([{ kind: 'empty' }, { kind: 'where', id: 'c' }]).message).toBe('The database would refuse this revision: empty, where');
});
