// The names of the pack agent's output files. Where a file has a Chinese and an English name,
// the Chinese one is looked for first.

export const PACK_FILE = 'pack.json';
/** The revision report of an agent revision. */
export const REVISION_FILE = 'revision.json';
/** The library output, handed on to a revision. */
export const LIBRARY_FILE = 'library.json';

/** Companion files by role, each with its names in the order they are looked for. */
export const PACK_COMPANIONS = {
  processCards: ['工艺卡.html', 'process-cards.html'],
  reviewNotes: ['审图意见.md', 'review-notes.md'],
  cutList: ['下料清单.xlsx', 'cut-list.xlsx'],
  partsList: ['零件清单.json', 'parts-list.json'],
} as const satisfies Record<string, readonly string[]>;

export type PackCompanion = keyof typeof PACK_COMPANIONS;

/** The first name of the companion that `exists` knows, or null when the version has none. */
export function companionName(role: PackCompanion, exists: (name: string) => boolean): string | null {
  return PACK_COMPANIONS[role].find(exists) ?? null;
}
