// Review comments: the rows, their anchors to parts of the cutting pack, and the texts that
// name where a comment points and what a revision will change.
import { splitExtension } from '../ui/fileNames';

export type CommentView = 'header' | 'overview' | 'drawing' | 'flat' | '3d' | 'card' | 'facts';
export type PointSpace = 'image' | 'dxf';

export interface CommentAnchor {
  kind: string;
  view?: CommentView;
  target?: string | null;
  label?: string;
  file?: string;
  quote?: string;
  point?: [number, number];
  space?: PointSpace;
}

export interface CommentFile {
  /** <task id>/review/<comment id>/<uuid>-<safe name> in the artifacts bucket. */
  path: string;
  /** Display name, unique within the comment. */
  name: string;
}

export interface ReviewComment {
  id: string;
  task_id: string;
  job_id: string;
  body: string;
  anchor: CommentAnchor | null;
  files: CommentFile[];
  submitted_in: string | null;
  created_at: string;
  updated_at: string;
}

export interface CommentRequest {
  anchor: CommentAnchor;
  snapshot?: Promise<Blob>;
  seq: number;
}

export interface ReviewBinding {
  drafts: ReviewComment[];
  jobId: string;
  pending: CommentAnchor | null;
  comment?: (anchor: CommentAnchor, snapshot?: Promise<Blob>) => void;
}

export type Translate = (key: string, values?: Record<string, unknown>) => string;

export const MAX_COMMENT_FILES = 10;
export const MAX_COMMENT_BODY = 2000;
export const ANCHOR_TEXT_MAX = 300;
const PART_ID_MAX = 80;

const SPACE_CHARS = '\\u0009-\\u000D\\u0020\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const EDGE_SPACE = new RegExp(`^[${SPACE_CHARS}]|[${SPACE_CHARS}]$`);
// Control characters and what a file or folder name, a shell or a template cannot hold.
const UNNAMEABLE = /[\u0000-\u001F\u007F-\u009F/\\:*?"<>|$`]/;
const OTHER_INDEX = /^parts\[\d+\]$/;

const codePoints = (text: string): string[] => Array.from(text);

/** True when a part id can be named on its own (in a target, a folder, a prompt). */
export function isValidPartId(id: string): boolean {
  const length = codePoints(id).length;
  return length >= 1 && length <= PART_ID_MAX && !id.startsWith('.') && !EDGE_SPACE.test(id) && !UNNAMEABLE.test(id);
}

/** `part:<id>`, or null when the id cannot be named or is only the index of one of the pack's others. */
export function partTarget(id: string, other = false): string | null {
  if (!isValidPartId(id)) return null;
  if (other && OTHER_INDEX.test(id)) return null;
  return `part:${id}`;
}

/** The text cut to n code points, the last one an ellipsis. */
export function clipText(text: string, n = ANCHOR_TEXT_MAX): string {
  const points = codePoints(text);
  if (points.length <= n) return text;
  return `${points.slice(0, n - 1).join('').trimEnd()}…`;
}

const withoutNul = (text: string) => text.replaceAll('\u0000', '\uFFFD');

export interface PartAnchorOptions {
  file?: string;
  quote?: string;
  point?: readonly [number, number];
  space?: PointSpace;
}

export function partAnchor(part: { id: string; other?: boolean }, view: CommentView, options: PartAnchorOptions = {}): CommentAnchor {
  const target = partTarget(part.id, part.other ?? false);
  const anchor: CommentAnchor = { kind: 'part', view, target, label: clipText(withoutNul(part.id)) };
  if (options.file !== undefined) anchor.file = options.file;
  // A part that cannot be named keeps its id in the quote, so the agent can still find it.
  const quote = options.quote !== undefined ? clipText(withoutNul(options.quote).trim()) : target === null ? clipText(withoutNul(part.id).trim()) : '';
  if (quote !== '') anchor.quote = quote;
  if (options.point !== undefined && options.space !== undefined) {
    anchor.point = [options.point[0], options.point[1]];
    anchor.space = options.space;
  }
  return anchor;
}

const isPart = (anchor: CommentAnchor | null): anchor is CommentAnchor => anchor !== null && anchor.kind === 'part';

export function countPartComments(drafts: readonly ReviewComment[], partId: string): number {
  return drafts.filter((draft) => isPart(draft.anchor) && draft.anchor.label === partId).length;
}

function finitePoint(point: unknown): point is [number, number] {
  return Array.isArray(point) && point.length === 2 && point.every((value) => typeof value === 'number' && Number.isFinite(value));
}

export interface PinView {
  jobId: string;
  partId: string;
  view: CommentView;
  file?: string;
  space?: PointSpace;
}

export function pinsForView(drafts: readonly ReviewComment[], at: PinView): { id: string; n: number; point: [number, number] }[] {
  const pins: { id: string; n: number; point: [number, number] }[] = [];
  drafts.forEach((draft, index) => {
    const anchor = draft.anchor;
    if (draft.job_id !== at.jobId || !isPart(anchor) || anchor.label !== at.partId || anchor.view !== at.view) return;
    if (anchor.file !== at.file || anchor.space !== at.space || !finitePoint(anchor.point)) return;
    pins.push({ id: draft.id, n: index + 1, point: [anchor.point[0], anchor.point[1]] });
  });
  return pins;
}

/** A comment's view → its text. A map: a stored anchor's view picks nothing inherited. */
const VIEW_KEYS: ReadonlyMap<unknown, string> = new Map([
  ['drawing', 'review.locator.view.drawing'],
  ['flat', 'review.locator.view.flat'],
  ['3d', 'review.locator.view.step'],
  ['card', 'review.locator.view.card'],
  ['facts', 'review.locator.view.facts'],
]);

function coordinate(value: number, decimals: number): string {
  const text = value.toFixed(decimals);
  return Number(text) === 0 ? (0).toFixed(decimals) : text;
}

export function locatorText(anchor: CommentAnchor | null, t: Translate): string {
  if (anchor === null) return t('review.wholeJob');
  if (anchor.kind !== 'part') return typeof anchor.label === 'string' && anchor.label !== '' ? anchor.label : t('review.wholeJob');
  const pieces = [t('review.locator.part', { label: anchor.label ?? '' })];
  const viewKey = VIEW_KEYS.get(anchor.view);
  if (viewKey) pieces.push(t(viewKey));
  if (finitePoint(anchor.point)) {
    const decimals = anchor.space === 'image' ? 0 : 1;
    pieces.push(t('review.locator.point', { x: coordinate(anchor.point[0], decimals), y: coordinate(anchor.point[1], decimals) }));
  }
  return pieces.join(' · ');
}

export function targetText(target: string, t: Translate): string {
  return target.startsWith('part:') ? t('review.scope.part', { id: target.slice('part:'.length) }) : target;
}

/** The sentence above the submit button that says what the revision may change. */
export function scopeText(drafts: readonly ReviewComment[], t: Translate): string {
  const targets: string[] = [];
  let whole = false;
  for (const draft of drafts) {
    const target = draft.anchor?.target;
    if (typeof target === 'string' && target !== '') {
      if (!targets.includes(target)) targets.push(target);
    } else whole = true;
  }
  if (targets.length > 0) {
    const list = targets.map((target) => targetText(target, t)).join(t('review.scope.sep'));
    return t(whole ? 'review.scope.targetsWhole' : 'review.scope.targets', { list });
  }
  return whole ? t('review.scope.whole') : '';
}

const NAME_SPACE = /^[\u0020\u00A0\u1680\u2000-\u200A\u202F\u205F\u3000]*\.*[\u0020\u00A0\u1680\u2000-\u200A\u202F\u205F\u3000]*$/;

/** A display name that none of the taken names holds: "a.png", then "a (2).png", … */
export function uniqueDisplayName(name: string, taken: Iterable<string>): string {
  const names = new Set(taken);
  let wanted = name.replace(/[/\\]/g, '_');
  if (NAME_SPACE.test(wanted)) wanted = 'file';
  if (!names.has(wanted)) return wanted;
  const { stem, extension } = splitExtension(wanted);
  for (let n = 2; ; n++) {
    const candidate = `${stem} (${n})${extension}`;
    if (!names.has(candidate)) return candidate;
  }
}
