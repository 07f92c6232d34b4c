// The simulated worker's answer to an agent revision: it reads the request in the version's
// options and the files handed over with it (the base's pack files under `_redo/`, the
// comments' files under `_review/`), writes the outputs anew with the redone parts marked, and
// reports in `revision.json` a reply to each comment it reached, the comments it did not
// reach, what it changed, and a warning that the run was simulated.
import type { Row } from './db';
import { progress } from './jobScripts';
import type { Standin } from './server';
import type { JobScript, JobScriptStep } from './simulatedJobWorker';

const BUCKET = 'job-artifacts';
const REDO = '_redo/';
const REVIEW = '_review/';
const PART = 'part:';
/** What a worker reports around the agent's run, said once for the whole revision. */
const WORKER_CODES = new Set(['inputs_downloaded', 'outputs_uploaded', 'workspace_removed']);

export interface RevisionScriptOptions {
  /** How many of the carried comments the run reaches; by default all, or all but the last of three or more. */
  reach?: number;
  /**
   * Whether the run can do what a comment's text asks. Without it every reached comment is done
   * and its part redone; with it a comment it cannot do is answered "declined" and changes
   * nothing, and one it does on the whole job redoes every part.
   */
  handles?: (text: string) => boolean;
  /**
   * The agent's own run, whose events and outputs the revision plays (the trial's runs); its
   * questions are left out, an output named as a handed-over file takes that file revised,
   * and its success waits for the report.
   */
  run?: Iterable<JobScriptStep>;
}

interface Carried {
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

/**
 * The base's pack with each redone part as the run wrote it anew (when it did), saying so in its
 * summary; the parts not redone stay as the base had them. Any other file as it came.
 */
function revisedFile(name: string, bytes: Buffer, redone: ReadonlySet<string> | 'all', line: string, fresh?: Buffer | string | Uint8Array): Buffer {
  if (name !== 'pack.json') return bytes;
  const pack = parsedJson(bytes);
  if (!isObject(pack) || !Array.isArray(pack.parts)) return bytes;
  const anew = fresh === undefined ? undefined : parsedJson(fresh);
  const freshParts = isObject(anew) && Array.isArray(anew.parts) ? anew.parts.filter(isObject) : [];
  pack.parts = pack.parts.map((part: unknown) => {
    if (!isObject(part) || (redone !== 'all' && !redone.has(String(part.id)))) return part;
    const redoneAs = freshParts.find((candidate) => candidate.id === part.id) ?? part;
    return { ...redoneAs, summary: [...(Array.isArray(redoneAs.summary) ? redoneAs.summary : []), line] };
  });
  return Buffer.from(JSON.stringify(pack, null, 2), 'utf8');
}

/** What a whole-job comment lets the agent change, as it declares it. */
function declaredFor(agent: unknown, partIds: readonly string[]): string[] {
  if (agent === 'tavelo') return ['items'];
  if (agent === 'fennick') return ['report'];
  return partIds.length > 0 ? [`${PART}${partIds[0]}`] : [];
}

function* answer(standin: Standin, job: Row, options: RevisionScriptOptions): Generator<JobScriptStep> {
  const redo = (job.options as Row | null)?.redo;
  if (!isObject(redo)) {
    yield { kind: 'fail', error: 'The revision carries no request.' };
    return;
  }
  const english = (job.options as Row).locale === 'en';
  const say = (en: string, zh: string) => (english ? en : zh);
  const inputs = standin.db.rows('job_artifacts').filter((row) => row.job_id === job.id && row.kind === 'input');
  yield progress('inputs_downloaded', `Downloaded ${inputs.length} input file(s)`, { count: inputs.length, files: inputs.map((row) => row.name).join(', ') });

  const handed = new Map<string, Buffer>();
  const read = new Set<string>();
  for (const row of inputs) {
    const name = String(row.name);
    if (!name.startsWith(REDO) && !name.startsWith(REVIEW)) continue;
    const bytes = standin.storage.get(BUCKET, String(row.storage_path));
    if (!bytes) {
      yield { kind: 'fail', error: `The input ${name} could not be downloaded.` };
      return;
    }
    if (name.startsWith(REDO)) handed.set(name.slice(REDO.length), bytes);
    else read.add(name);
  }

  const comments = carriedComments(redo);
  const reach = Math.min(comments.length, options.reach ?? defaultReach(comments.length));
  const reached = comments.slice(0, reach);
  const handles = options.handles ?? (() => true);
  const done = reached.filter((comment) => handles(comment.text));
  const partIds = (Array.isArray(redo.parts) ? redo.parts : []).filter(isObject).map((part) => String(part.id));
  // A part is redone when a comment on it was reached and done; a part no comment names (the
  // rest an earlier run left unfinished) is redone too. A comment done on the whole job redoes
  // every part, when the run says which comments it can do.
  const onPart = (list: readonly Carried[], id: string) => list.some((c) => c.target === `${PART}${id}`);
  const wholeDone = options.handles !== undefined && done.some((comment) => comment.target === null);
  const redone: ReadonlySet<string> | 'all' = wholeDone ? 'all' : new Set(partIds.filter((id) => onPart(done, id) || !onPart(comments, id)));
  const revisedLine = say(`Revised in R${String(job.revision_no)}`, `已在 R${String(job.revision_no)} 修订`);
  yield { kind: 'event', event: 'agent_message', message: say(`Revising by ${comments.length} comment(s) and ${partIds.length} part(s).`, `按 ${comments.length} 条意见修订，重做 ${partIds.length} 个零件。`) };

  const written = new Set<string>();
  let outputs = 0;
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
    outputs++;
    const base = handed.get(step.name);
    yield base ? output(step.name, revisedFile(step.name, base, redone, revisedLine, step.bytes), step.mimeType ?? 'application/octet-stream') : step;
  }
  for (const [name, bytes] of handed) {
    if (written.has(name)) continue;
    outputs++;
    yield output(name, revisedFile(name, bytes, redone, revisedLine), name.endsWith('.json') ? 'application/json' : 'application/octet-stream');
  }

  const whole = declaredFor(job.builtin_agent, partIds);
  const replies = reached.map((comment) => {
    const looked = comment.files.filter((name) => read.has(name)).map((name) => name.split('/').pop());
    const seen = looked.length > 0 ? say(` Looked at ${looked.join(', ')}.`, `已查看 ${looked.join('、')}。`) : '';
    if (!handles(comment.text)) {
      return { comment: comment.id, status: 'declined', text: say(`Not changed: this simulated agent changes only a grade (such as Q235), a thickness ("2 mm") or a quantity ("50 pcs").${seen}`, `未修改：模拟智能体只会改材料牌号（如 Q235）、板厚（“2 mm”）或数量（“50 件”）。${seen}`), changed: [] };
    }
    return comment.target === null
      ? { comment: comment.id, status: 'partial', text: say(`Changed what the comment asks where it applies.${seen}`, `已按意见修改适用的部分。${seen}`), changed: whole }
      : { comment: comment.id, status: 'done', text: say(`Done as asked.${seen}`, `已按意见修改。${seen}`), changed: [comment.target] };
  });
  const named = [...new Set([...comments.flatMap((c) => (c.target ? [c.target] : [])), ...partIds.map((id) => `${PART}${id}`)])];
  const report = {
    version: 1,
    base_job: typeof redo.base_job === 'string' ? redo.base_job : null,
    replies,
    scope: { named, declared: done.some((c) => c.target === null) ? whole : [] },
    put_back: [],
    dropped: [],
    warnings: [{ code: 'simulated_revision', zh: '这次修订是模拟的，输出没有真正重做。', en: 'This revision was simulated: the outputs were not really redone.' }],
    not_reached: comments.slice(reach).map((c) => c.id),
    summary: [...new Set(done.flatMap((c) => (c.target ? [c.target] : [])))].map((target) => ({ target, before: say('as before', '原样'), after: revisedLine })),
  };
  yield output('revision.json', JSON.stringify(report, null, 2), 'application/json');
  yield progress('outputs_uploaded', `Uploaded ${outputs + 1} output file(s)`, { count: outputs + 1 });
  yield progress('workspace_removed', "Removed the job's temporary files");
  yield { kind: 'succeed', summary };
}

/** The run of a submitted agent revision; the job is a version whose options hold its request. */
export function revisionScript(standin: Standin, job: Row, options: RevisionScriptOptions = {}): JobScript {
  return { [Symbol.iterator]: () => answer(standin, job, options) };
}
