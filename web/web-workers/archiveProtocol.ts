// The messages between the page and the archive worker, and the limits both sides apply.

/** An archive with more regular files than this is refused. */
export const MAX_ARCHIVE_ENTRIES = 10_000;

/** A larger entry is never extracted: the viewers could not hold it. */
export const MAX_ARCHIVE_ENTRY_BYTES = 209_715_200;

/**
 * Codes of the failures the worker reports as such; the page turns them into `ArchiveError`s, and
 * refuses an entry too large or of unknown size itself before asking.
 */
export type ArchiveErrorCode = 'encrypted' | 'notFound' | 'tooMany' | 'tooLarge' | 'sizeUnknown';

export interface ArchiveEntry {
  /** The entry's place among the archive's regular files, in the archive's order; paths may repeat. */
  index: number;
  path: string;
  /** Bytes; null when the archive's size of the entry cannot be read exactly. */
  size: number | null;
}

export interface ArchiveWorkerRequest {
  /** "list", or anything else for extracting the entry at `index`. */
  op: string;
  /** The archive's bytes; when present they replace the archive the worker holds. */
  bytes?: ArrayBuffer;
  index?: number;
}

export type ArchiveWorkerReply =
  | { ok: true; entries: ArchiveEntry[] }
  | { ok: true; data: ArrayBuffer }
  | { ok: false; code: ArchiveErrorCode }
  | { ok: false; error: string };
