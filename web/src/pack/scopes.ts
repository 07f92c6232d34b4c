// Which parts a version redid: as its revision report says (`revision.json`, written by the
// agent), or as its revision request asked.
import { isPlainObject } from '../data/plainObject';

const PART_TARGET = 'part:';

/** The part ids among comment targets: the texts that begin "part:", without it. */
function partTargets(targets: readonly unknown[]): string[] {
  return targets.filter((t): t is string => typeof t === 'string' && t.startsWith(PART_TARGET)).map((t) => t.slice(PART_TARGET.length));
}

export interface RevisionFileScope {
  /** The parts the revision request named. */
  named: Set<string>;
  /** The parts the agent declared it changed besides. */
  declared: Set<string>;
}

/** The parts a revision report names and declares, apart; null when the report cannot be read. */
export function scopeOfRevisionFile(text: string): RevisionFileScope | null {
  let report: unknown;
  try {
    report = JSON.parse(text.startsWith('\ufeff') ? text.slice(1) : text);
  } catch {
    return null;
  }
  if (!isPlainObject(report) || !isPlainObject(report.scope)) return null;
  const { named, declared } = report.scope;
  if (!Array.isArray(named) || !Array.isArray(declared)) return null;
  return { named: new Set(partTargets(named)), declared: new Set(partTargets(declared)) };
}

/**
 * The parts a revision report counts as redone: those its revision named and those the agent
 * declared. Null when the report cannot be read, so that callers fall back to `redoScope`.
 */
export function revisionScope(text: string): Set<string> | null {
  const scope = scopeOfRevisionFile(text);
  return scope && new Set([...scope.named, ...scope.declared]);
}

/** The parts a version's revision request asked to redo; empty for a version that is none. */
export function redoScope(options: unknown): Set<string> {
  const redo = isPlainObject(options) ? options.redo : undefined;
  if (!isPlainObject(redo)) return new Set();
  const parts = Array.isArray(redo.parts) ? redo.parts : [];
  const comments = Array.isArray(redo.comments) ? redo.comments : [];
  const ids = parts.filter(isPlainObject).map((part) => part.id).filter((id): id is string => typeof id === 'string');
  const targets = comments.map((comment) => (isPlainObject(comment) ? comment.target : null));
  return new Set([...ids, ...partTargets(targets)]);
}
