// The messages between the page and the archive worker, and the limits both sides apply.

/** An archive with more regular files than this is refused. */
export const MAX_ARCHIVE_ENTRIES = 10_000;

/** Codes of the failures the worker reports as such; the page turns them into `ArchiveError`s. */
export type ArchiveWorkerCode = 'encrypted' | 'notFound' | 'tooMany';

export interface ArchiveEntry {
  path: string;
  size: number;
}

export interface ArchiveWorkerRequest {
  /** "list", or anything else for extracting `path`. */
  op: string;
  /** The archive's bytes; when present they replace the archive the worker holds. */
  bytes?: ArrayBuffer;
  path?: string;
}

export type ArchiveWorkerReply =
  | { ok: true; entries: ArchiveEntry[] }
  | { ok: true; data: ArrayBuffer }
  | { ok: false; code: ArchiveWorkerCode }
  | { ok: false; error: string };
