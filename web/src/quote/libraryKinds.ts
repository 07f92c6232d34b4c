// The libraries of the organisation's pricing library, as suggestions name them.

/** The libraries a suggestion may name, in this order. */
export const LIBRARY_KINDS = ['materials', 'parts', 'processes', 'cutting', 'bends', 'holes', 'finishes', 'sheets', 'settings'] as const;
export type LibraryKind = (typeof LIBRARY_KINDS)[number];
