import { expect, test } from 'vitest';
import { translator } from '../i18n/translator';
import { commentErrorText } from './commentErrorText';
import { CommentChangingError, CommentFilesClosedError, CommentNotDraftError, TooManyFilesError } from './errors';

const t = translator.getFixedT('en');
const snapshotError = (reason: string) => Object.assign(new Error(`snapshot: ${reason}`), { name: 'SnapshotError', reason });

test.each<[string, unknown, string]>([
  ['a snapshot of a view not shown', snapshotError('notShown'), "the view isn't showing yet"],
  ['a snapshot not encoded', snapshotError('encode'), "the PNG couldn't be made"],
  ['a comment no longer a draft', new CommentNotDraftError(), 'This comment has been submitted or deleted, and can no longer change'],
  ['a comment changing elsewhere', new CommentChangingError(), 'This comment kept changing elsewhere: try again'],
  ['files closed', new CommentFilesClosedError(), 'This comment can no longer take files: it has been submitted or deleted'],
  ['too many files with room', new TooManyFilesError(10), 'A comment takes at most 10 files: this one can take 10 more'],
  ['too many files, full', new TooManyFilesError(0), 'This comment has all the files it can take (10)'],
  ['refused by the database', { code: '42501', message: 'new row violates row-level security policy' }, 'Comments are written on the current version, once it has succeeded'],
  ['anything else', new Error('network down'), 'network down'],
])('%s', (_, error, text) => {
  expect(commentErrorText(t, error)).toBe(text);
});
