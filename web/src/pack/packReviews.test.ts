// Mark writes against the stand-in: shown at once, corrected by the backend's row, put back
// when refused, and the list read again only after the last write of the version.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createStore } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import type { QueryClient } from '@tanstack/react-query';
import { jobsBackend, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { markErrorText, optimisticMark, packReviewsQuery, setPackMarkAtom } = await import('./packReviews');
const { queryKeys } = await import('../data/queryKeys');
type PackReviewMark = import('./packReviews').PackReviewMark;

let owner: string;
let client: QueryClient;
let store: ReturnType<typeof createStore>;

beforeEach(async () => {
  standin.faults.clear();
  owner = await signInUser(backend);
  client = testQueryClient();
  store = createStore();
  store.set(queryClientAtom, client);
  store.sub(setPackMarkAtom, () => {});
});

const packVersion = (fields = {}) => seedJob(standin, owner, { builtin_agent: 'tobin', status: 'succeeded', ...fields }).id as string;
const set = (jobId: string, partId: string, checked: boolean) => store.get(setPackMarkAtom).mutateAsync({ jobId, partId, checked });
const cached = (jobId: string) => client.getQueryData<PackReviewMark[]>(queryKeys.packReviews(jobId));
const t = (key: string) => key;

describe('setPackMarkAtom', () => {
  it('shows the mark before the answer, then takes the stored row the backend filled', async () => {
    const jobId = packVersion();
    await client.fetchQuery(packReviewsQuery(jobId));
    let during: PackReviewMark[] | undefined;
    standin.faults.before({ area: 'rest', path: 'pack_reviews', method: 'POST' }, () => {
      during = cached(jobId);
    });
    const row = await set(jobId, 'P-1', true);
    expect(during).toEqual([expect.objectContaining({ part_id: 'P-1', checked: true, checked_by: null })]);
    expect(row).toMatchObject({ job_id: jobId, part_id: 'P-1', checked: true, checked_by: owner });
    expect(cached(jobId)).toEqual([row]);
    const sent = standin.calls('rest', 'pack_reviews').find((call) => call.method === 'POST');
    expect(Object.keys(sent?.body as object).sort()).toEqual(['checked', 'job_id', 'part_id']);
    expect(standin.misuses).toEqual([]);
  });

  it('keeps the first check\'s time when a checked part is checked again, and clears it on uncheck', async () => {
    const jobId = packVersion();
    const first = await set(jobId, 'P-1', true);
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(await set(jobId, 'P-1', true)).toMatchObject({ checked_at: first.checked_at, checked_by: owner });
    expect(await set(jobId, 'P-1', false)).toMatchObject({ checked: false, checked_at: null, checked_by: null });
  });

  it.each([
    ['a version of another user', () => seedJob(standin, standin.createUser({ email: `x${Math.random()}@example.test`, password: 'pw-pw-pw-pw' }).id, { builtin_agent: 'tobin', status: 'succeeded' }).id as string],
    ['a version that has not succeeded', () => packVersion({ status: 'running' })],
  ])('puts the cached list back when the backend refuses: %s', async (_name, made) => {
    const jobId = made();
    const previous: PackReviewMark = { job_id: jobId, part_id: 'P-2', checked: false, checked_at: null, checked_by: null, updated_at: '2026-01-01T00:00:00Z' };
    client.setQueryData(queryKeys.packReviews(jobId), [previous]);
    const errors = await Promise.allSettled([set(jobId, 'P-1', true), set(jobId, 'P-2', true)]);
    expect(errors.map((e) => e.status === 'rejected' && markErrorText(e.reason, t))).toEqual(['pack.mark.refused', 'pack.mark.refused']);
    expect(cached(jobId)).toEqual([previous]);
  });

  it('reads the list again only once the last of overlapping writes has settled', async () => {
    const jobId = packVersion();
    await client.fetchQuery(packReviewsQuery(jobId));
    const state = () => client.getQueryState(queryKeys.packReviews(jobId))!;
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    standin.faults.before({ area: 'rest', path: 'pack_reviews', method: 'POST' }, () => held, 1);
    const second = set(jobId, 'P-2', true);
    await set(jobId, 'P-1', true);
    expect(state().isInvalidated).toBe(false);
    release();
    await second;
    expect(state().isInvalidated).toBe(true);
    expect(cached(jobId)?.map((row) => row.part_id).sort()).toEqual(['P-1', 'P-2']);
  });
});

describe('marks', () => {
  const previous = (checked: boolean | null): PackReviewMark => ({ job_id: 'j', part_id: 'P', checked, checked_at: '2026-01-01T00:00:00Z', checked_by: 'u1', updated_at: '2026-01-01T00:00:00Z' });
  it.each<[string, boolean, PackReviewMark | undefined, Partial<PackReviewMark>]>([
    ['re-checking keeps the first check', true, previous(true), { checked_at: '2026-01-01T00:00:00Z', checked_by: 'u1' }],
    ['checking an unchecked part starts anew', true, previous(false), { checked_at: 'now', checked_by: null }],
    ['unchecking clears the check', false, previous(true), { checked_at: null, checked_by: null }],
    ['a first check', true, undefined, { checked_at: 'now', checked_by: null }],
  ])('optimistic row: %s', (_name, checked, before, expected) => {
    expect(optimisticMark({ jobId: 'j', partId: 'P', checked }, before, 'now')).toMatchObject({ ...expected, updated_at: 'now', checked });
  });

  it.each([
    ['42501', 'pack.mark.refused'],
    ['23503', 'pack.mark.refused'],
    ['23514', 'pack.mark.badId'],
    ['08006', 'pack.mark.failed'],
  ])('a write failing with %s reads %s', (code, key) => {
    expect(markErrorText({ code, message: 'x' }, t)).toBe(key);
    expect(markErrorText(new Error('network'), t)).toBe('pack.mark.failed');
  });

  it('a write that got no answer says the server could not be reached', () => {
    expect(markErrorText(new TypeError('Load failed'), t)).toBe('network.unreachable');
  });
});
