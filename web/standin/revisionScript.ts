// The simulated worker's answer to an agent revision: it reads the request in the version's
// options and the files handed over with it (the base's pack files under `_redo/`, the
// comments' files under `_review/`), writes the outputs anew with the redone parts marked, and
// reports in `revision.json` a reply to each comment it reached, the comments it did not
// reach, what it changed, and a warning that the run was simulated.
import type { JobArtifact } from '../src/data/records';
import { findQuotationOutputs, isQuotationDataName } from '../src/quote/files';
import type { Row } from './db';
import { ownerInputs, ownerOutputs, readOwnerArtifact, readOwnerInput } from './jobInputs';
import { progress } from './jobScripts';
import { listedCount } from './listedOutputs';
import type { Standin } from './server';
import type { JobScript, JobScriptStep } from './simulatedJobWorker';
import { sheetOfStock, stockOf, totalsOf } from './trialRuns/packFigures';

const REDO = '_redo/';
const REVIEW = '_review/';
const PART = 'part:';
const PACK = 'pack.json';
/** The parts list beside the pack, under its English and its Chinese name. */
const PARTS_LISTS = new Set(['parts-list.json', '零件清单.json']);
/** What a worker reports around the agent's run, said once for the whole revision. */
const WORKER_CODES = new Set(['inputs_downloaded', 'outputs_uploaded', 'workspace_removed']);

/** The answer to one carried comment, as `revision.json` holds it. */
export interface Reply {
  comment: string;
  status: 'done' | 'partial' | 'declined';
  text: string;
  /** The targets this comment changed. */
  changed: string[];
}

/** What the run answers to the comments it reached, and what it changed, target by target. */
export interface Answered {
  replies: Reply[];
  summary: { target: string; before: string; after: string }[];
}

/** The parts of the handed pack, of the pack the run wrote anew, and the ids of the handed pack's others. */
export interface RevisedParts {
  before: Row[];
  after: Row[];
  others: string[];
}

/**
 * The items of the quotation the revised version holds (none when it holds no readable
 * quotation data) and of the quotation data the run wrote anew.
 */
export interface RevisedItems {
  before: Row[];
  after: Row[];
}

/**
 * How a run answers the comments it reached, from the parts before and after (null when the
 * agent writes no pack) and the quotation's items before and after (null when it writes no
 * quotation data); the replies' `changed` say which targets it redid.
 */
export type Answer = (reached: readonly Carried[], parts: RevisedParts | null, items?: RevisedItems | null) => Answered;

export interface RevisionScriptOptions {
  /** How many of the carried comments the run reaches; by default all, or all but the last of three or more. */
  reach?: number;
  /**
   * How the run answers the comments it reached. Without it every reached comment counts as
   * done and redoes the part it is on (a whole-job comment answers "partial"), as a stand-in
   * for an agent the test does not look into.
   */
  answer?: Answer;
  /**
   * The agent's own run, whose events and outputs the revision plays (the trial's runs); its
   * questions are left out, an output named as a handed-over file takes that file revised,
   * and its success waits for the report.
   */
  run?: Iterable<JobScriptStep>;
}

export interface Carried {
  id: string;
  text: string;
  target: string | null;
  files: string[];
}

/** How many of its carried comments a revision reaches unless told: all, or all but the last of three or more. */
export const defaultReach = (count: number): number => (count >= 3 ? count - 1 : count);

const isObject = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);

function carriedComments(redo: Row): Carried[] {
  const comments = Array.isArray(redo.comments) ? redo.comments : [];
  return comments.filter(isObject).map((comment) => ({
    id: String(comment.id),
    text: String(comment.text ?? ''),
    target: typeof comment.target === 'string' ? comment.target : null,
    files: Array.isArray(comment.files) ? comment.files.map(String) : [],
  }));
}

const parsedJson = (bytes: Buffer | string | Uint8Array): unknown => {
  try {
    return JSON.parse(typeof bytes === 'string' ? bytes : Buffer.from(bytes).toString('utf8'));
  } catch {
    return undefined;
  }
};

const packParts = (pack: unknown): Row[] => (isObject(pack) && Array.isArray(pack.parts) ? pack.parts.filter(isObject) : []);
const quoteItems = (quote: unknown): Row[] => (isObject(quote) && isObject(quote.draft) && Array.isArray(quote.draft.items) ? quote.draft.items.filter(isObject) : []);

/**
 * The items of the quotation the revised version holds, read as its owner reads them: no
 * quotation is handed to a revision, so it is the version's own quotation data, the one its
 * page shows.
 */
function baseItems(standin: Standin, job: Row): Row[] {
  const base = job.base_job_id;
  if (typeof base !== 'string') return [];
  const { data } = findQuotationOutputs(ownerOutputs(standin, job, base) as unknown as JobArtifact[]);
  const bytes = data ? readOwnerArtifact(standin, job, data as unknown as Row) : undefined;
  return bytes ? quoteItems(parsedJson(bytes)) : [];
}

/**
 * The base's pack with each redone part as the run wrote it anew (when it did), saying so in its
 * summary; the parts not redone stay as the base had them, and the pack's totals and sheet
 * estimate are counted again from the parts it now holds. Any other file as it came.
 */
function revisedFile(name: string, bytes: Buffer, redone: ReadonlySet<string>, line: string, fresh?: Buffer | string | Uint8Array): Buffer {
  if (PARTS_LISTS.has(name)) return revisedList(bytes, redone, fresh);
  if (name !== PACK) return bytes;
  const pack = parsedJson(bytes);
  if (!isObject(pack) || !Array.isArray(pack.parts)) return bytes;
  const freshParts = fresh === undefined ? [] : packParts(parsedJson(fresh));
  pack.parts = pack.parts.map((part: unknown) => {
    if (!isObject(part) || !redone.has(String(part.id))) return part;
    const redoneAs = freshParts.find((candidate) => candidate.id === part.id) ?? part;
    return { ...redoneAs, summary: [...(Array.isArray(redoneAs.summary) ? redoneAs.summary : []), line] };
  });
  const parts = packParts(pack);
  if (isObject(pack.totals)) pack.totals = totalsOf(parts);
  if (Array.isArray(pack.stock)) pack.stock = stockOf(parts, sheetOfStock(pack.stock));
  return Buffer.from(JSON.stringify(pack, null, 2), 'utf8');
}

/** The base's parts list with each redone part's entry as the run wrote it anew (its quantity may have changed); the others as they were. */
function revisedList(bytes: Buffer, redone: ReadonlySet<string>, fresh?: Buffer | string | Uint8Array): Buffer {
  const list = parsedJson(bytes);
  const freshList = fresh === undefined ? undefined : parsedJson(fresh);
  if (!Array.isArray(list) || !Array.isArray(freshList)) return bytes;
  const freshEntries = freshList.filter(isObject);
  const revised = list.map((entry: unknown) => (isObject(entry) && redone.has(String(entry.id)) ? (freshEntries.find((candidate) => candidate.id === entry.id) ?? entry) : entry));
  return Buffer.from(JSON.stringify(revised, null, 2), 'utf8');
}

/** What a whole-job comment lets the agent change, as it declares it. */
function declaredFor(agent: unknown, partIds: readonly string[]): string[] {
  if (agent === 'tavelo') return ['items'];
  if (agent === 'fennick') return ['report'];
  return partIds.length > 0 ? [`${PART}${partIds[0]}`] : [];
}

/** The answer of a run not looked into: every reached comment done where it points, a whole-job one in part. */
function everyReachedDone(agent: unknown, partIds: readonly string[], say: (en: string, zh: string) => string): Answer {
  const whole = declaredFor(agent, partIds);
  return (reached) => {
    const replies: Reply[] = reached.map((comment) =>
      comment.target === null
        ? { comment: comment.id, status: 'partial', text: say('Changed what the comment asks where it applies.', '已按意见修改适用的部分。'), changed: whole }
        : { comment: comment.id, status: 'done', text: say('Done as asked.', '已按意见修改。'), changed: [comment.target] },
    );
    const targets = [...new Set(reached.flatMap((c) => (c.target ? [c.target] : [])))];
    return { replies, summary: targets.map((target) => ({ target, before: say('as before', '原样'), after: say('revised', '已修订') })) };
  };
}

function* answer(standin: Standin, job: Row, options: RevisionScriptOptions): Generator<JobScriptStep> {
  const redo = (job.options as Row | null)?.redo;
  if (!isObject(redo)) {
    const details = 'options.redo';
    yield { kind: 'fail', error: `The revision request is not valid (its comments or the parts to redo), so the job did not start: ${details}`, payload: { code: 'redo_invalid', details } };
    return;
  }
  const english = (job.options as Row).locale === 'en';
  const say = (en: string, zh: string) => (english ? en : zh);
  const inputs = ownerInputs(standin, job);
  yield progress('inputs_downloaded', `Downloaded ${inputs.length} input file(s)`, { count: inputs.length, files: inputs.map((row) => row.name).join(', ') });

  const handed = new Map<string, Buffer>();
  const read = new Set<string>();
  for (const row of inputs) {
    const name = String(row.name);
    if (!name.startsWith(REDO) && !name.startsWith(REVIEW)) continue;
    const bytes = readOwnerInput(standin, job, row);
    if (!bytes) {
      yield { kind: 'fail', error: `1 file(s) of the previous version or of the comments are missing, so the revision did not start: ${name}`, payload: { code: 'redo_base_missing', count: 1, files: name } };
      return;
    }
    if (name.startsWith(REDO)) handed.set(name.slice(REDO.length), bytes);
    else read.add(name);
  }

  const comments = carriedComments(redo);
  const reach = Math.min(comments.length, options.reach ?? defaultReach(comments.length));
  const reached = comments.slice(0, reach);
  const partIds = (Array.isArray(redo.parts) ? redo.parts : []).filter(isObject).map((part) => String(part.id));
  const onPart = (list: readonly Carried[], id: string) => list.some((c) => c.target === `${PART}${id}`);
  // The answers are made once the run's own pack is there to hold them against (or at the end,
  // for an agent that writes none). A part is redone when a reply says it changed it; a part
  // no comment names (the rest an earlier run left unfinished) is redone too.
  const answerWith = options.answer ?? everyReachedDone(job.builtin_agent, partIds, say);
  let answered: Answered | null = null;
  const answerOnce = (parts: RevisedParts | null, items: RevisedItems | null = null): Answered => (answered ??= answerWith(reached, parts, items));
  // The parts a file beside the pack follows: those the pack's replies redid, once they are made.
  const redoneSoFar = (): ReadonlySet<string> => (answered === null ? new Set<string>() : redoneBy(answered));
  const redoneBy = ({ replies }: Answered): ReadonlySet<string> =>
    new Set([...partIds.filter((id) => !onPart(comments, id)), ...replies.flatMap((reply) => reply.changed.filter((target) => target.startsWith(PART)).map((target) => target.slice(PART.length)))]);
  const handedPack = handed.get(PACK);
  const revisedParts = (fresh: Buffer | string | Uint8Array | undefined): RevisedParts | null => {
    if (!handedPack) return null;
    const before = parsedJson(handedPack);
    const others = isObject(before) && Array.isArray(before.others) ? before.others.filter(isObject).map((other) => String(other.id)) : [];
    return { before: packParts(before), after: packParts(fresh === undefined ? before : parsedJson(fresh)), others };
  };
  // The quotation data the run wrote, held against the revised version's own.
  let freshQuote: Buffer | string | Uint8Array | undefined;
  const revisedItems = (): RevisedItems | null => (freshQuote === undefined ? null : { before: baseItems(standin, job), after: quoteItems(parsedJson(freshQuote)) });
  const revisedLine = say(`Revised in R${String(job.revision_no)}`, `已在 R${String(job.revision_no)} 修订`);
  yield { kind: 'event', event: 'agent_message', message: say(`Revising by ${comments.length} comment(s) and ${partIds.length} part(s).`, `按 ${comments.length} 条意见修订，重做 ${partIds.length} 个零件。`) };

  const written = new Set<string>();
  // Every output's name, in the order written, for the upload's count.
  const uploaded: string[] = [];
  const output = (name: string, bytes: Buffer | string, mimeType: string): JobScriptStep => {
    written.add(name);
    return { kind: 'output', name, bytes: typeof bytes === 'string' ? bytes : new Uint8Array(bytes), mimeType };
  };
  let summary = say('Revised.', '已修订。');
  for (const step of options.run ?? []) {
    // The revision reports the files and the upload itself, once all its outputs are written.
    if (step.kind === 'ask' || (step.kind === 'event' && WORKER_CODES.has(String(step.payload?.code)))) continue;
    if (step.kind === 'fail') {
      yield step;
      return;
    }
    if (step.kind === 'succeed') {
      summary = step.summary ?? summary;
      continue;
    }
    if (step.kind !== 'output') {
      yield step;
      continue;
    }
    uploaded.push(step.name);
    const base = handed.get(step.name);
    if (!base) {
      if (isQuotationDataName(step.name)) freshQuote = step.bytes;
      yield step;
      continue;
    }
    const redone = step.name === PACK ? redoneBy(answerOnce(revisedParts(step.bytes))) : redoneSoFar();
    yield output(step.name, revisedFile(step.name, base, redone, revisedLine, step.bytes), step.mimeType ?? 'application/octet-stream');
  }
  for (const [name, bytes] of handed) {
    if (written.has(name)) continue;
    uploaded.push(name);
    const redone = name === PACK ? redoneBy(answerOnce(revisedParts(undefined))) : new Set<string>();
    yield output(name, revisedFile(name, bytes, redone, revisedLine), name.endsWith('.json') ? 'application/json' : 'application/octet-stream');
  }

  const { replies, summary: changes } = answerOnce(revisedParts(undefined), revisedItems());
  const looked = (comment: Carried) => {
    const names = comment.files.filter((name) => read.has(name)).map((name) => name.split('/').pop());
    return names.length > 0 ? say(` Looked at ${names.join(', ')}.`, `已查看 ${names.join('、')}。`) : '';
  };
  const named = [...new Set([...comments.flatMap((c) => (c.target ? [c.target] : [])), ...partIds.map((id) => `${PART}${id}`)])];
  const report = {
    version: 1,
    base_job: typeof redo.base_job === 'string' ? redo.base_job : null,
    replies: replies.map((reply, i) => ({ ...reply, text: `${reply.text}${looked(reached[i]!)}` })),
    scope: { named, declared: [...new Set(replies.flatMap((reply) => reply.changed))] },
    put_back: [],
    dropped: [],
    warnings: [{ code: 'simulated_revision', zh: '这次修订由本地试用的模拟智能体完成：答复写明了它改了什么、没改什么。', en: "The local trial's simulated agent made this revision: its replies say what it changed and what it did not." }],
    not_reached: comments.slice(reach).map((c) => c.id),
    summary: changes,
  };
  yield output('revision.json', JSON.stringify(report, null, 2), 'application/json');
  const count = listedCount(job.builtin_agent, [...uploaded, 'revision.json']);
  yield progress('outputs_uploaded', `Uploaded ${count} output file(s)`, { count });
  yield progress('workspace_removed', "Removed the job's temporary files");
  yield { kind: 'succeed', summary };
}

/** The run of a submitted agent revision; the job is a version whose options hold its request. */
export function revisionScript(standin: Standin, job: Row, options: RevisionScriptOptions = {}): JobScript {
  return { [Symbol.iterator]: () => answer(standin, job, options) };
}
