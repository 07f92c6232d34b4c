import { describe, expect, test } from 'vitest';
import type { Job, Worker } from '../data/records';
import { translator } from '../i18n/translator';
import { effortChoice, revisionBlock, startFailure, type BlockInput } from './revisionDialogModel';
import { RedoRefusedError, RevisionFilesLostError, RevisionNotStartedError } from './revisionErrors';

const t = translator.getFixedT('en');

describe('the block of the start, the first that applies', () => {
  const running = [{ id: 'v1', revision_of: 'root', revision_no: 1, status: 'running' as const }];
  const ready: BlockInput = {
    agent: { enabled: true },
    agentsRead: true,
    isAdmin: false,
    versions: [],
    commentsMode: true,
    saving: false,
    drafts: [{}],
    problems: [],
  };
  test.each<[string, Partial<BlockInput>, string | null]>([
    ['nothing', {}, null],
    ['a switched-off agent, before an open version', { agent: { enabled: false }, versions: running }, 'An admin has turned this agent off: it takes no revisions now'],
    ['a missing agent row', { agent: null }, 'An admin has turned this agent off: it takes no revisions now'],
    ['a switched-off agent for an administrator', { agent: { enabled: false }, isAdmin: true }, null],
    ['a switched-off agent before the agents are read', { agent: null, agentsRead: false }, null],
    ['an open version, before a running write', { versions: running, saving: true }, 'Working on R1: finish or cancel it first'],
    ['a running write, before no drafts', { saving: true, drafts: [] }, 'Comments are still being saved: submit once they are'],
    ['no drafts, before a problem', { drafts: [], problems: [{ kind: 'empty' }] }, 'No comments to submit'],
    ['drafts not read yet', { drafts: null }, null],
    ['in continue-the-rest mode neither writes nor drafts count', { commentsMode: false, saving: true, drafts: [] }, null],
    ['the first problem', { problems: [{ kind: 'parts', count: 60, max: 50 }, { kind: 'empty' }] }, 'A revision redoes at most 50 parts: there are 60'],
  ])('%s', (_, fields, text) => {
    expect(revisionBlock({ ...ready, ...fields }, t)).toBe(text);
  });
});

describe('the effort', () => {
  const worker = (efforts: string[] | null, effort_default: string | null = null) => ({ engine_status: { codex: { efforts, effort_default } } }) as unknown as Worker;
  const base = (effort?: string) => ({ options: effort ? { effort } : {} }) as Pick<Job, 'options'>;
  const agent = { efforts: ['low', 'high'], default_effort: 'high' };
  test.each<[string, Parameters<typeof effortChoice>[0], string[], string]>([
    ["the worker's own efforts for the engine", { worker: worker(['minimal', 'xhigh']), engine: 'codex', engineLabel: 'Codex', agent, base: base(), picked: null }, ['minimal', 'xhigh'], 'minimal'],
    ["the worker's default when nothing else is offered", { worker: worker(['minimal', 'xhigh'], 'xhigh'), engine: 'codex', engineLabel: 'Codex', agent, base: base(), picked: null }, ['minimal', 'xhigh'], 'xhigh'],
    ["the agent's efforts and default without the worker's", { worker: worker([]), engine: 'codex', engineLabel: 'Codex', agent, base: base(), picked: null }, ['low', 'high'], 'high'],
    ["the base's effort before the agent's default", { worker: null, engine: 'codex', engineLabel: 'Codex', agent, base: base('low'), picked: null }, ['low', 'high'], 'low'],
    ["the user's pick first", { worker: null, engine: null, engineLabel: '', agent, base: base('low'), picked: 'high' }, ['low', 'high'], 'high'],
    ['the plain four, medium', { worker: null, engine: null, engineLabel: '', agent: null, base: base('extreme'), picked: null }, ['low', 'medium', 'high', 'max'], 'medium'],
  ])('%s', (_, input, values, value) => {
    const choice = effortChoice(input);
    expect(choice.options.map((option) => option.value)).toEqual(values);
    expect(choice.value).toBe(value);
  });
});

describe('what a failed start says', () => {
  const r3 = { revision_no: 3 } as Job;
  test.each<[string, unknown, boolean, string, string[]]>([
    ['refused before anything was written', new RedoRefusedError([{ kind: 'comments', count: 30, max: 20 }]), true, "The revision didn't start: A revision takes at most 20 comments: there are 30", []],
    ['files lost, cancelled', new RevisionFilesLostError(r3, 'cancelled'), true, 'R3 was submitted, but its files were removed while cleaning up: R3 is cancelled, and its comments are drafts again, to submit again', ['comments']],
    ['files lost, cancelled, continuing the rest', new RevisionFilesLostError(r3, 'cancelled'), false, 'R3 was submitted, but its files were removed while cleaning up: R3 is cancelled, and it can be started again', ['comments']],
    ['files lost, ended', new RevisionFilesLostError(r3, 'ended'), true, 'R3 was submitted, but its files were removed while cleaning up; R3 has already ended, so there is nothing to cancel: open R3 in the version bar to see how it ended', ['comments']],
    ['files lost, not cancelled', new RevisionFilesLostError(r3, 'open'), true, "R3 was submitted, but its files were removed while cleaning up, and it couldn't be cancelled: cancel R3 at the top of the page", ['comments']],
    [
      'the worker refused at the submission',
      new RevisionNotStartedError({ code: '22023', message: 'the chosen worker no longer exists' }, null, 'submit'),
      true,
      "The revision didn't start: The chosen worker can no longer take this revision (removed, too old a version, or no longer running this engine). The workers have been read again: check, then start again",
      ['workers'],
    ],
    ['a copy failed', new RevisionNotStartedError(new Error('down'), null, 'copy'), true, "The revision didn't start: Copying a file failed (the details are in the log)", []],
  ])('%s', (_, error, commentsMode, text, reread) => {
    expect(startFailure(error, commentsMode, t)).toEqual({ text, reread });
  });
});
