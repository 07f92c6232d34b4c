// What the backend holds a submitted revision's request to, checked again on its own side
// whatever the program checked: the shape and limits of `options.redo`, and the names of the
// files it carries.
import type { Row } from '../db';

export const REVISION_AGENTS = ['tobin', 'tavelo', 'fennick'];
const LIMITS = { comments: 50, files: 2000, parts: 500, commentFiles: 10, text: 2000 };
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

const isObject = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);
const codePoints = (text: string) => Array.from(text).length;

/** A name below the prefix that no backslash, empty, "." or ".." segment can lead elsewhere. */
export function isNameUnder(name: unknown, prefix: string): name is string {
  return typeof name === 'string' && name.startsWith(prefix) && !name.includes('\\') && name.split('/').every((s) => s !== '' && s !== '.' && s !== '..');
}

/** The names a request carries: its own list and every comment's files. */
export function requestFileNames(redo: Row): string[] {
  const comments = (redo.comments as Row[]).flatMap((comment) => comment.files as string[]);
  return [...new Set([...(redo.files as string[]), ...comments])];
}

/** Why the request is no valid one for a version of the agent on that base; null when it is. */
export function redoFault(redo: unknown, agent: unknown, baseId: unknown): string | null {
  if (!REVISION_AGENTS.includes(String(agent))) return `${String(agent)} takes no revisions`;
  if (!isObject(redo)) return 'no request';
  if (redo.base_job !== baseId) return 'base_job is not the version revised';
  const { comments, files, parts } = redo;
  if (!Array.isArray(comments) || !Array.isArray(files) || !Array.isArray(parts)) return 'comments, files and parts must be lists';
  if (comments.length > LIMITS.comments || files.length > LIMITS.files || parts.length > LIMITS.parts) return 'too many comments, files or parts';
  if (comments.length === 0 && parts.length === 0) return 'nothing to revise';
  for (const comment of comments) {
    if (!isObject(comment) || typeof comment.id !== 'string' || !UUID.test(comment.id)) return 'a comment without a uuid';
    if (typeof comment.text !== 'string' || codePoints(comment.text) < 1 || codePoints(comment.text) > LIMITS.text) return `comment ${comment.id} has no text of 1 to 2000 characters`;
    if (comment.target !== null && typeof comment.target !== 'string') return `comment ${comment.id} has a target that is no text`;
    if (!isObject(comment.where)) return `comment ${comment.id} has no where`;
    const own = comment.files;
    if (!Array.isArray(own) || own.length > LIMITS.commentFiles || new Set(own).size < own.length) return `comment ${comment.id} has a bad file list`;
    if (!own.every((name) => isNameUnder(name, `_review/${comment.id}/`))) return `comment ${comment.id} names a file outside its folder`;
  }
  if (!files.every((name) => isNameUnder(name, '_redo/') || isNameUnder(name, '_review/'))) return 'a file outside _redo/ and _review/';
  if (parts.length > 0 && agent !== 'tobin') return `${String(agent)} redoes no parts`;
  if (!parts.every((part) => isObject(part) && typeof part.id === 'string' && part.id !== '')) return 'a part without an id';
  return null;
}
