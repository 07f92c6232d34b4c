import { describe, expect, test } from 'vitest';
import { redoScope, revisionScope } from './scopes';

const report = (scope: unknown) => JSON.stringify({ version: 1, scope, summary: 'x' });

describe('revisionScope', () => {
  test.each<[string, string, string[] | null]>([
    ['named then declared part targets', report({ named: ['part:P-1', 'items'], declared: ['part:P-2', 'part:P-1'] }), ['P-1', 'P-2']],
    ['a byte-order mark is dropped', `\ufeff${report({ named: ['part:P-1'], declared: [] })}`, ['P-1']],
    ['declared as an empty list', report({ named: ['part:P-1', 'items'], declared: [] }), ['P-1']],
    ['entries that are no part targets are ignored', report({ named: [7, null, 'Part:P-3', { id: 'P-4' }, 'part:'], declared: [] }), ['']],
    ['declared as a text', report({ named: ['part:P-1', 'items'], declared: 'part:P-2' }), null],
    ['named missing', report({ declared: [] }), null],
    ['scope as an array', report([['part:P-1'], []]), null],
    ['the report as an array', JSON.stringify([{ scope: { named: [], declared: [] } }]), null],
    ['a syntax error', '{"scope": ', null],
    ['an empty text', '', null],
  ])('%s', (_, text, ids) => {
    const scope = revisionScope(text);
    expect(scope && [...scope]).toEqual(ids);
  });
});

describe('redoScope', () => {
  test('the parts asked for and the parts the comments target', () => {
    const options = {
      effort: 'high',
      redo: {
        base_job: 'b',
        comments: [{ id: 'c1', target: 'part:P-3' }, { id: 'c2', target: null }, { id: 'c3', target: 'field:summary' }, 'part:P-9', null],
        files: [],
        parts: [{ id: 'P-1', note: 'x' }, { id: 7 }, 'P-8', null, { id: 'P-3' }],
      },
    };
    expect([...redoScope(options)]).toEqual(['P-1', 'P-3']);
  });

  test.each([
    ['no options', null],
    ['options without a redo', { effort: 'low' }],
    ['a redo that is a list', { redo: [{ id: 'P-1' }] }],
    ['a redo whose lists are not lists', { redo: { parts: { id: 'P-1' }, comments: 'part:P-1' } }],
    ['options that are a text', 'redo'],
  ])('%s gives the empty set', (_, options) => {
    expect(redoScope(options).size).toBe(0);
  });
});
