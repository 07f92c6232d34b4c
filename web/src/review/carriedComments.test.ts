import { expect, test } from 'vitest';
import type { JobOptions } from '../data/records';
import { redoCommentTexts } from './carriedComments';

test.each<[string, JobOptions | null, { id: string; text: string }[]]>([
  ['no options', null, []],
  ['no request', { effort: 'high' }, []],
  ['a request that is a list', { redo: [] as never }, []],
  ['comments that are not a list', { redo: { comments: { id: 'a', text: 'b' } } }, []],
  [
    'comments of another shape skipped, the others in order',
    { redo: { comments: [{ id: 'c1', text: 'First' }, { id: 2, text: 'no id' }, 'text', null, { id: 'c3' }, { id: 'c4', text: '' }] } },
    [
      { id: 'c1', text: 'First' },
      { id: 'c4', text: '' },
    ],
  ],
])('%s', (_, options, texts) => {
  expect(redoCommentTexts(options)).toEqual(texts);
});
