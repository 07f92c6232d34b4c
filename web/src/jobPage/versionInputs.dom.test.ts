import { expect, test } from 'vitest';
import type { Job, JobArtifact } from '../data/records';
import { versionInputs } from './versionInputs';

const C1 = '11111111-1111-4111-8111-111111111111';
const C2 = '22222222-2222-4222-8222-222222222222';
const file = (id: string, name: string): JobArtifact => ({ id, job_id: 'j', kind: 'input', name, storage_path: `j/input/${id}`, mime_type: null, size_bytes: 1, created_at: '2026-01-01T00:00:00Z' });
const t = (key: string, params?: Record<string, unknown>) => `${key} ${JSON.stringify(params)}`;
const root = [file('a', 'bracket.dxf'), file('b', '_redo/old.json'), file('c', 'notes.txt')];
const own = [
  file('r1', '_redo/pack.json'),
  file('r2', '_redo/parts/p1.json'),
  file('k1', `_review/${C2}/photo.jpg`),
  file('k2', `_review/${C1}/snapshot.png`),
  file('k3', `_review/33333333-3333-4333-8333-333333333333/stray.txt`),
  file('x', 'bracket.dxf'),
];
const shown = (revision_kind: Job['revision_kind'], options: Job['options'] = {}) => ({ revision_kind, options });

test('an agent revision lists the root’s files and its comment files under their own names, with their comments', () => {
  const listed = versionInputs(
    shown('agent', { redo: { comments: [{ id: C1, text: '  Bend radius too small\nsee the photo' }, { id: C2, text: 'Hole missing' }] } }),
    root,
    own,
    t,
  );
  expect(listed.inputs.map((input) => [input.id, input.name])).toEqual([
    ['a', 'bracket.dxf'],
    ['c', 'notes.txt'],
    ['k1', 'photo.jpg'],
    ['k2', 'snapshot.png'],
    ['k3', 'stray.txt'],
  ]);
  expect(Object.fromEntries(listed.notes)).toEqual({
    k1: 'job.reviewInputOf {"n":2,"words":"Hole missing"}',
    k2: 'job.reviewInputOf {"n":1,"words":"Bend radius too small"}',
  });
  expect(listed.redoCount).toBe(2);
});

test.each([['manual' as const], [null]])('a %s version lists all of the root’s inputs and nothing of its own', (kind) => {
  const listed = versionInputs(shown(kind), root, own, t);
  expect(listed.inputs).toEqual(root);
  expect(listed).toMatchObject({ redoCount: 0, notes: new Map() });
});
