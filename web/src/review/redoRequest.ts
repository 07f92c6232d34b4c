// The request an agent revision carries to its agent (`options.redo` of the new version): the
// draft comments with where each one points, the files they and the base version hand over,
// and for the pack agent the parts to redo. Its texts are written in the job's report
// language, whatever language the program shows.
import { REDO_PREFIX } from '../data/jobModel';
import type { JobArtifact } from '../data/records';
import { canonicalJsonBytes } from '../data/canonicalJson';
import { translator } from '../i18n/translator';
import { clipText, isValidPartId, locatorText, type CommentAnchor, type ReviewComment, type Translate } from './model';
import { isPackAgent, reviewInputName } from './revisions';

/** Where a comment points; each member is present only when it applies. */
export interface RedoWhere {
  view?: string;
  point?: [number, number];
  space?: string;
  label?: string;
  quote?: string;
  /** A human text in the job's report language. */
  locator?: string;
  /** `_review/<comment id>/snapshot.png`. */
  snapshot?: string;
  file?: string;
}

export interface RedoComment {
  id: string;
  text: string;
  target: string | null;
  where: RedoWhere;
  /** `_review/<comment id>/<display name>` of each of its files. */
  files: string[];
}

export interface RedoPart {
  id: string;
  /** The comments on the part; absent for a part the agent left unfinished. */
  note?: string;
}

export interface RedoRequest {
  base_job: string;
  comments: RedoComment[];
  files: string[];
  parts: RedoPart[];
}

export const REDO_LIMITS = {
  comments: 50,
  files: 2000,
  parts: 500,
  commentFiles: 10,
  /** Code points of a comment's text and of a part's note. */
  text: 2000,
  /** UTF-8 bytes of a comment's `where` as `canonicalJson`. */
  whereBytes: 4096,
} as const;

/** The agents that take revisions: the pack, the quotation and the modeling agent. */
export const REVISION_AGENTS: readonly string[] = ['tobin', 'tavelo', 'fennick'];

/** The fields of a quotation that a comment may target as `field:<name>`. */
export const QUOTATION_FIELDS: readonly string[] = [
  'customer',
  'project',
  'inquiry_ref',
  'inquiry_date',
  'terms.lead_time',
  'terms.delivery',
  'terms.payment',
  'terms.invoice',
  'terms.packaging',
  'terms.warranty',
  'terms.notes',
  'client_notes',
  'summary',
  'requirements',
  'sources',
  'assumptions',
  'questions',
];

const PART = 'part:';
const ITEM = /^item:[A-Za-z0-9_-]{1,40}$/;
const MODEL_PART_MAX = 200;
const SNAPSHOT = 'snapshot.png';

const codePoints = (text: string) => Array.from(text).length;

/** True when the agent accepts comments on that target. */
export function isRedoTarget(agent: string | null | undefined, target: string): boolean {
  switch (agent) {
    case 'tobin':
      return target.startsWith(PART) && isValidPartId(target.slice(PART.length));
    case 'tavelo':
      return target === 'items' || ITEM.test(target) || (target.startsWith('field:') && QUOTATION_FIELDS.includes(target.slice('field:'.length)));
    case 'fennick': {
      if (target === 'report') return true;
      const id = target.startsWith(PART) ? target.slice(PART.length) : null;
      return id !== null && codePoints(id) >= 1 && codePoints(id) <= MODEL_PART_MAX && !id.includes('/') && id !== '.' && id !== '..';
    }
    default:
      return false;
  }
}

/** True for a name below the prefix that no backslash, empty, "." or ".." segment leads elsewhere. */
export function isReservedNameUnder(name: string, prefix: string): boolean {
  return name.startsWith(prefix) && !name.includes('\\') && name.split('/').every((segment) => segment !== '' && segment !== '.' && segment !== '..');
}

const reportTranslators = new Map<string, Translate>();

/** The string tables fixed to the report language: Chinese for a locale beginning "zh", else English. */
export function reportTranslator(locale: string): Translate {
  const language = locale.startsWith('zh') ? 'zh-CN' : 'en';
  let t = reportTranslators.get(language);
  if (!t) {
    t = translator.getFixedT(language) as Translate;
    reportTranslators.set(language, t);
  }
  return t;
}

/** The groups of where a comment points, most telling first. */
function whereGroups(comment: Pick<ReviewComment, 'id' | 'anchor' | 'files'>, t: Translate): RedoWhere[] {
  const anchor: CommentAnchor | null = comment.anchor;
  const groups: RedoWhere[] = [];
  if (anchor) {
    if (anchor.view !== undefined) groups.push({ view: anchor.view });
    if (anchor.point !== undefined) groups.push(anchor.space !== undefined ? { point: anchor.point, space: anchor.space } : { point: anchor.point });
    else if (anchor.space !== undefined) groups.push({ space: anchor.space });
    if (anchor.label !== undefined) groups.push({ label: anchor.label });
    if (anchor.quote !== undefined) groups.push({ quote: anchor.quote });
  }
  groups.push({ locator: locatorText(anchor, t) });
  if (anchor && comment.files.some((file) => file.name === SNAPSHOT)) groups.push({ snapshot: reviewInputName(comment.id, SNAPSHOT) });
  if (anchor?.file !== undefined) groups.push({ file: anchor.file });
  return groups;
}

/** Where the comment points, each group taken only while the whole stays within its byte limit. */
export function redoWhere(comment: Pick<ReviewComment, 'id' | 'anchor' | 'files'>, t: Translate): RedoWhere {
  let where: RedoWhere = {};
  for (const group of whereGroups(comment, t)) {
    const wider = { ...where, ...group };
    if (canonicalJsonBytes(wider) <= REDO_LIMITS.whereBytes) where = wider;
  }
  return where;
}

const targetOf = (anchor: CommentAnchor | null): string | null => (typeof anchor?.target === 'string' && anchor.target !== '' ? anchor.target : null);

/** One part per `part:` target, in the order first named, its note the comments on it. */
function namedParts(drafts: readonly ReviewComment[], t: Translate): RedoPart[] {
  const notes = new Map<string, string[]>();
  for (const draft of drafts) {
    const target = targetOf(draft.anchor);
    if (!target?.startsWith(PART)) continue;
    const id = target.slice(PART.length);
    const lines = notes.get(id) ?? [];
    lines.push(`${locatorText(draft.anchor, t)}${t('review.redo.said')}${draft.body}`);
    notes.set(id, lines);
  }
  return [...notes].map(([id, lines]) => ({ id, note: clipText(lines.join(t('review.redo.joiner')), REDO_LIMITS.text) }));
}

/**
 * The request of a revision of `base` by the drafts, its texts in the report language; the
 * extra names (the base's files handed over) lead its file list.
 */
export function buildRedoRequest(
  base: { id: string; builtin_agent: string | null },
  drafts: readonly ReviewComment[],
  locale: string,
  extraNames: readonly string[] = [],
): RedoRequest {
  const t = reportTranslator(locale);
  const comments = drafts.map(
    (draft): RedoComment => ({
      id: draft.id,
      text: draft.body,
      target: targetOf(draft.anchor),
      where: redoWhere(draft, t),
      files: draft.files.map((file) => reviewInputName(draft.id, file.name)),
    }),
  );
  return {
    base_job: base.id,
    comments,
    files: [...new Set([...extraNames, ...comments.flatMap((comment) => comment.files)])],
    parts: isPackAgent(base.builtin_agent) ? namedParts(drafts, t) : [],
  };
}

const PARTS_LISTS = ['零件清单.json', 'parts-list.json'];
const DESCRIPTION_FOLDERS = ['零件描述/', 'parts/'];

/** The two names a part's description file may have among the pack's outputs. */
export function partDescriptionNames(id: string): [string, string] {
  return [`${DESCRIPTION_FOLDERS[0]}${id}.json`, `${DESCRIPTION_FOLDERS[1]}${id}.json`];
}

/** Which of the base's outputs the pack agent is handed again, by rank; null for the rest. */
function redoRank(name: string): number | null {
  if (name === 'pack.json') return 0;
  if (PARTS_LISTS.includes(name)) return 1;
  if (DESCRIPTION_FOLDERS.some((folder) => name.length > folder.length && name.startsWith(folder))) return 2;
  if (name === 'library.json') return 3;
  return null;
}

export interface RedoInput {
  from: JobArtifact;
  /** `_redo/` and the output's name. */
  name: string;
}

/**
 * The base's pack outputs handed to a revision of the pack agent (none for another agent), the
 * pack first. Of two outputs of one name the first is taken, as every reader takes it
 * (`outputsByName` of the pack).
 */
export function packRedoInputs(agent: string | null | undefined, artifacts: readonly JobArtifact[]): RedoInput[] {
  if (!isPackAgent(agent)) return [];
  const byName = new Map<string, { from: JobArtifact; rank: number }>();
  for (const artifact of artifacts) {
    const rank = artifact.kind === 'output' ? redoRank(artifact.name) : null;
    if (rank === null) continue;
    // The agent redoes the file the reviewer saw.
    if (!byName.has(artifact.name)) byName.set(artifact.name, { from: artifact, rank });
  }
  return [...byName.values()].sort((a, b) => a.rank - b.rank).map(({ from }) => ({ from, name: `${REDO_PREFIX}${from.name}` }));
}
