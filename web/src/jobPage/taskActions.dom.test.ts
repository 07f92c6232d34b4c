import { describe, expect, test } from 'vitest';
import { jobRow } from '../../tests/jobFixtures';
import type { Job, JobStatus } from '../data/records';
import { cancelTarget, deleteOffer, rerunOffered, rerunPath, versionActions, type VersionFacts } from './taskActions';

const root = (fields: Partial<Job> = {}) => jobRow('r0', { status: 'succeeded', ...fields });
const version = (n: number, status: JobStatus, fields: Partial<Job> = {}) => jobRow(`r${n}`, { revision_of: 'r0', revision_no: n, revision_kind: 'agent', status, ...fields });

describe('task actions', () => {
  test.each([
    ['a draft', root({ status: 'draft' }), [], { draft: true, message: 'job.deleteDraftConfirm', blockedBy: null }],
    ['a finished job alone', root({ status: 'failed' }), [], { draft: false, message: 'job.deleteConfirm', blockedBy: null }],
    ['a job with versions', root(), [version(1, 'failed')], { draft: false, message: 'job.deleteConfirmVersions', blockedBy: null }],
    ['a job whose R2 is queued', root(), [version(1, 'succeeded'), version(2, 'queued')], { draft: false, message: 'job.deleteConfirmVersions', blockedBy: 2 }],
    ['a running job', root({ status: 'running' }), [], null],
  ])('delete: %s', (_, task, versions, offer) => {
    expect(deleteOffer(task, versions)).toEqual(offer);
  });

  test.each([
    ['the latest active version', root(), [version(1, 'running'), version(2, 'queued'), version(3, 'failed')], 'r2'],
    ['the root while it runs', root({ status: 'claimed' }), [], 'r0'],
    ['nothing when nothing is active', root(), [version(1, 'draft')], null],
  ])('cancel: %s', (_, task, versions, target) => {
    expect(cancelTarget(task, versions)?.id ?? null).toBe(target);
  });

  test.each([
    ['an agent’s finished job', root({ builtin_agent: 'tobin' }), false, true],
    ['a custom job for an administrator', root(), true, true],
    ['a custom job for a user', root(), false, false],
    ['a running job', root({ status: 'running', builtin_agent: 'tobin' }), true, false],
    ['a draft', root({ status: 'draft', builtin_agent: 'tobin' }), true, false],
  ])('run again: %s', (_, task, admin, offered) => {
    expect(rerunOffered(task, admin)).toBe(offered);
  });

  test('running again opens the new-job page with the agent and the job', () => {
    expect(rerunPath({ id: 'r0', builtin_agent: 'tobin' })).toBe('/jobs/new?agent=tobin&from=r0');
    expect(rerunPath({ id: 'r0', builtin_agent: null })).toBe('/jobs/new?agent=custom&from=r0');
  });
});

describe('version actions', () => {
  const quote = root({ builtin_agent: 'tavelo' });
  const pack = root({ builtin_agent: 'tobin' });
  const facts = (fields: Partial<VersionFacts>): VersionFacts => ({
    task: quote,
    versions: [],
    shown: quote,
    current: quote,
    owner: true,
    reviewing: false,
    comparing: false,
    outputsUnknown: false,
    hasQuoteData: true,
    canReview: true,
    canEdit: true,
    ...fields,
  });
  const offered = (f: VersionFacts) => {
    const actions = versionActions(f);
    return { review: actions.review, edit: actions.edit, makeCurrent: actions.makeCurrent, deleteVersion: actions.deleteVersion, editMayCome: actions.editMayCome };
  };
  const none = { review: false, edit: null, makeCurrent: false, deleteVersion: false, editMayCome: false };
  const r1 = version(1, 'succeeded');
  const r2 = version(2, 'succeeded');

  test.each([
    ['a current quotation with data: edit', facts({}), { ...none, edit: { enabled: true, noData: false } }],
    ['a current quotation without data while another version succeeded: edit, disabled, says why', facts({ versions: [r1], shown: r1, current: r1, hasQuoteData: false }), { ...none, edit: { enabled: false, noData: true } }],
    ['the same while the files load: disabled, no reason yet', facts({ versions: [r1], shown: r1, current: r1, hasQuoteData: false, outputsUnknown: true }), { ...none, edit: { enabled: false, noData: false }, editMayCome: true }],
    ['a root quotation without data and no other success: no edit, but it may come', facts({ hasQuoteData: false, outputsUnknown: true }), { ...none, editMayCome: true }],
    ['no quotation editor in this build', facts({ canEdit: false }), none],
    ['someone else’s task', facts({ owner: false }), none],
    ['a succeeded version that is not current: make current', facts({ versions: [r1, r2], shown: r1, current: r2 }), { ...none, makeCurrent: true }],
    ['while comparing: nothing', facts({ versions: [r1, r2], shown: r1, current: r2, comparing: true }), none],
    ['a failed version: delete', facts({ versions: [version(1, 'failed')], shown: version(1, 'failed') }), { ...none, deleteVersion: true }],
    ['an unsubmitted version: delete', facts({ versions: [version(1, 'draft')], shown: version(1, 'draft') }), { ...none, deleteVersion: true }],
    ['a cancelled root: no delete of a version', facts({ shown: root({ status: 'cancelled' }), current: root() }), none],
    ['a running version: nothing', facts({ versions: [version(1, 'running')], shown: version(1, 'running') }), none],
    ['a current pack: review', facts({ task: pack, shown: pack, current: pack }), { ...none, review: true }],
    ['a pack version under review that is no longer current: review stays', facts({ task: pack, versions: [r1, r2], shown: r1, current: r2, reviewing: true }), { ...none, review: true, makeCurrent: true }],
    ['a pack version that is not current: no review', facts({ task: pack, versions: [r1, r2], shown: r1, current: r2 }), { ...none, makeCurrent: true }],
    ['no review panel in this build', facts({ task: pack, shown: pack, current: pack, canReview: false }), none],
  ])('%s', (_, f, expected) => {
    expect(offered(f)).toEqual(expected);
  });
});
