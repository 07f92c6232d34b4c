// The editor's working document, kept in the page's local storage while it holds unsaved
// edits. Local storage outlives the page's process and the program, so a quotation whose page
// died (a crash, its memory limit) or whose program was ended can be taken up again where it
// was. A save or a discard takes it out.
import type { Doc } from '../records';

const PREFIX = 'corvane-quote-kept:';

/** The edits kept for a quotation: the document as it was edited, and the version it was made from. */
export interface KeptEdits {
  version: string;
  /** The number of that version, for the user. */
  revision: number;
  doc: Doc;
  /** That version's document as it was opened: what the edits are changes against (absent in what older pages kept). */
  base?: Doc;
}

/** Whose quotation: kept edits belong to the user who made them, on one task. */
export interface KeptPlace {
  user: string;
  task: string;
}

const keyOf = ({ user, task }: KeptPlace) => `${PREFIX}${user}:${task}`;

const isKept = (value: unknown): value is KeptEdits => {
  if (typeof value !== 'object' || value === null) return false;
  const { version, revision, doc, base } = value as Partial<KeptEdits>;
  return (
    (base === undefined || (typeof base === 'object' && base !== null && typeof base.draft === 'object' && base.draft !== null)) &&
    typeof version === 'string' &&
    typeof revision === 'number' &&
    typeof doc === 'object' &&
    doc !== null &&
    typeof doc.draft === 'object' &&
    doc.draft !== null &&
    !Array.isArray(doc.draft)
  );
};

/** The edits kept for the quotation; null when there are none or what is stored is not readable. */
export function readKept(place: KeptPlace): KeptEdits | null {
  try {
    const raw = localStorage.getItem(keyOf(place));
    if (raw === null) return null;
    const value: unknown = JSON.parse(raw);
    return isKept(value) ? value : null;
  } catch {
    return null;
  }
}

/**
 * Keeps the edits, their documents written by `textOf` (the editor's reading, which keeps the
 * text of each item it read); false when the storage refused them (full, or closed to the page).
 */
export function keepEdits(place: KeptPlace, kept: KeptEdits, textOf: (doc: Doc) => string = (doc) => JSON.stringify(doc)): boolean {
  const { version, revision, doc, base } = kept;
  const text = `{"version":${JSON.stringify(version)},"revision":${JSON.stringify(revision)},"doc":${textOf(doc)}${base ? `,"base":${textOf(base)}` : ''}}`;
  try {
    localStorage.setItem(keyOf(place), text);
    return true;
  } catch {
    return false;
  }
}

export function dropKept(place: KeptPlace): void {
  try {
    localStorage.removeItem(keyOf(place));
  } catch {
    // Storage closed to the page: nothing was kept there either.
  }
}

/** Drops every quotation's kept edits of the user: at sign-out, so that none outlasts the session on this computer. */
export function dropAllKept(user: string): void {
  try {
    const keys: string[] = [];
    for (let i = 0; i < localStorage.length; i += 1) {
      const key = localStorage.key(i);
      if (key?.startsWith(`${PREFIX}${user}:`)) keys.push(key);
    }
    for (const key of keys) localStorage.removeItem(key);
  } catch {
    // As above.
  }
}

/** Whether the user has edits kept for any quotation. */
export function hasKeptEdits(user: string | undefined): boolean {
  if (!user) return false;
  try {
    for (let i = 0; i < localStorage.length; i += 1) if (localStorage.key(i)?.startsWith(`${PREFIX}${user}:`)) return true;
  } catch {
    // As above.
  }
  return false;
}
