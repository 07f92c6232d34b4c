// Types of the quotation engine's glue (corvane_quote.js).

/** Where the WebAssembly module comes from: its address, a fetch answer, its bytes or the
 * compiled module. */
export type InitInput = RequestInfo | URL | Response | BufferSource | WebAssembly.Module;

/** The engine's operations, as init() and initSync() answer them. */
export interface InitOutput {
  readonly default_pricing: typeof default_pricing;
  readonly preview: typeof preview;
  readonly preview_result: typeof preview_result;
  readonly document_pieces: typeof document_pieces;
  readonly workbook: typeof workbook;
}

/** Loads the engine once (later calls answer the same instance; after a failed load the next
 * call tries again). Without a source the module beside this file is fetched. */
export default function init(options?: {
  module_or_path?: InitInput | Promise<InitInput>;
}): Promise<InitOutput>;

/** Instantiates the engine at once from a compiled module or its bytes. */
export function initSync(options: { module: BufferSource | WebAssembly.Module }): InitOutput;

/** Compact JSON of the built-in pricing. */
export function default_pricing(): string;

/** Compact JSON of a PreviewResult. Never throws for any document, number, date or locale. */
export function preview(
  doc: string,
  number: string,
  date: string,
  locale: string,
  interactive: boolean,
): string;

/** Which documents a preview renders. */
export type PreviewDocuments = 'both' | 'client' | 'internal';

/** The PreviewResult that preview() answers as JSON, as a value: equal to JSON.parse of it,
 * keys in the same order, with the documents decoded on their own. With `documents` 'client'
 * or 'internal' (default 'both') only that document is rendered and the other is null; the
 * issues and the quote are always whole. An interactive preview copies what is as it was in the
 * last interactive one (the answer is the same), and shares with that answer the values of the
 * unchanged items (`quote.draft.items[i]`, `quote.lines[i]`): treat answers as read-only. Never
 * throws for any document, number, date or locale; throws a TypeError for another `documents`. */
export function preview_result(
  doc: string,
  number: string,
  date: string,
  locale: string,
  interactive: boolean,
  documents?: PreviewDocuments,
): unknown;

/** A document an interactive preview handed over, cut at its item blocks. */
export interface DocumentPieces {
  /** The very string the preview answered as the document. */
  readonly text: string;
  /** `text` cut at its item blocks: the text between blocks at even places (the first and the
   * last may be empty), the blocks at odd places. A block an edit left alone is the same string
   * in the answers before and after it. */
  readonly pieces: readonly string[];
}

/** The last interactive document of `which` that had item blocks, in pieces; null before there
 * is one. Throws a TypeError for another `which`. */
export function document_pieces(which: 'client' | 'internal'): DocumentPieces | null;

/** The XLSX workbook's bytes; throws an Error whose message is the failure text. */
export function workbook(doc: string, number: string, date: string, locale: string): Uint8Array;
