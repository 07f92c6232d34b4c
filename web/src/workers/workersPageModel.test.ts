import { describe, expect, test } from 'vitest';
import type { Worker } from '../data/records';
import { findDeviceCodes, findLoginLinks, groupWorkers, platformText, registerCommand, sortWorkers } from './workersPageModel';

describe('links and device codes in a sign-in output', () => {
  test.each([
    ['a link followed by a bracket and a full stop', 'Open (https://sign.test/device?x=1).', ['https://sign.test/device?x=1']],
    ['the same link twice', 'https://sign.test/a\nagain: https://sign.test/a', ['https://sign.test/a']],
    ['two links in order of appearance', 'first https://b.test/x, then https://a.test/y;', ['https://b.test/x', 'https://a.test/y']],
    ['quotes and angle brackets end a link', `"https://q.test/a" <https://q.test/b>`, ['https://q.test/a', 'https://q.test/b']],
    ['plain http is not a sign-in link', 'http://plain.test/a', []],
  ])('%s', (_case, output, links) => {
    expect(findLoginLinks(output)).toEqual(links);
  });

  test.each([
    ['four capitals, a hyphen and five digits', 'Then enter the code WXYZ-12345\n', ['WXYZ-12345']],
    ['the same shape inside a link is not a code', 'https://sign.test/ABCD-99999 and code QRST-UVWX', ['QRST-UVWX']],
    ['inside an http link neither', 'http://sign.test/?c=ABCD-1234', []],
    ['duplicates dropped', 'AB12-CD34 AB12-CD34', ['AB12-CD34']],
    ['lower case, too short or part of a longer word', 'abcd-12345 ABC-12345 XABCDE-12345 ABCD-123456', []],
  ])('%s', (_case, output, codes) => {
    expect(findDeviceCodes(output)).toEqual(codes);
  });
});

const NOW = Date.parse('2026-03-01T12:00:00Z');
const worker = (id: string, fields: Partial<Worker> = {}): Worker => ({
  id,
  name: id,
  owner_id: 'me',
  owner_name: 'Me',
  status: 'idle',
  last_heartbeat_at: new Date(NOW - 1000).toISOString(),
  engines: [],
  engine_status: {},
  capabilities: {},
  current_job_id: null,
  version: null,
  ...fields,
});

describe('order and groups', () => {
  test('busy, idle, draining, offline, then by name', () => {
    const workers = [
      worker('zeta'),
      worker('gone', { last_heartbeat_at: new Date(NOW - 90_001).toISOString(), status: 'busy' }),
      worker('alpha', { status: 'draining' }),
      worker('beta'),
      worker('work', { status: 'busy' }),
    ];
    expect(sortWorkers(workers, NOW).map((w) => w.id)).toEqual(['work', 'beta', 'zeta', 'alpha', 'gone']);
  });

  test('a non-administrator gets only their own group; an administrator also the others; empty groups are left out', () => {
    const workers = [worker('a'), worker('b', { owner_id: 'someone' })];
    const shape = (userId: string, admin: boolean) => groupWorkers(workers, userId, admin).map((g) => [g.name, g.workers.map((w) => w.id)]);
    expect(shape('me', false)).toEqual([['mine', ['a']]]);
    expect(shape('me', true)).toEqual([
      ['mine', ['a']],
      ['others', ['b']],
    ]);
    expect(shape('nobody', true)).toEqual([['others', ['a', 'b']]]);
    expect(shape('nobody', false)).toEqual([]);
  });
});

test.each([
  ['macos', 'aarch64', 'macOS · arm64'],
  ['windows', 'x86_64', 'Windows · x64'],
  ['freebsd', undefined, 'freebsd'],
  [undefined, 7, null],
])('platform of %s and %s is %s', (os, arch, text) => {
  expect(platformText(os, arch)).toBe(text);
});

test('the register line carries the code', () => {
  expect(registerCommand('AB12CD34EF')).toBe('corvane-worker register AB12CD34EF');
});
