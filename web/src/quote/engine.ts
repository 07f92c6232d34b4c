// The quotation engine on the page: one shared load of the WebAssembly module, its entry
// points with JSON texts turned into values, and the pieces of the documents it last answered.
import type { DocumentPieces, InitOutput, PreviewDocuments } from 'corvane_quote';
import type { Doc, JsonObject, Pricing, PreviewResult } from './records';
import { plainReading, type DocReading } from './docReading';
import { refuseTooLarge } from './sizeLimit';

export type QuoteEngine = InitOutput;

let sharedLoad: Promise<QuoteEngine> | null = null;
let parsedDefaults: Pricing | null = null;

/** The engine, loaded once per page; a failed load is forgotten so that the next call tries again. */
export function loadQuoteEngine(): Promise<QuoteEngine> {
  if (sharedLoad) return sharedLoad;
  const load = startLoad();
  sharedLoad = load;
  load.catch(() => {
    if (sharedLoad === load) sharedLoad = null;
  });
  return load;
}

async function startLoad(): Promise<QuoteEngine> {
  const [glue, wasm] = await Promise.all([
    import('corvane_quote'),
    import('corvane_quote/corvane_quote_bg.wasm?url'),
  ]);
  return glue.default({ module_or_path: wasm.default });
}

export type { DocumentPieces, PreviewDocuments };

// The documents of the latest interactive answers, in pieces.
const answered: { client: DocumentPieces | null; internal: DocumentPieces | null } = { client: null, internal: null };

/**
 * `html` cut at its item blocks when it is a document of the latest interactive answer, so that
 * a reader may take it block by block without reading the whole text (which the first scan
 * flattens, at 1,000 lines 17 million units); null for any other text. Strings cannot be told
 * apart by identity: a text of the same length as an answered one is compared through, and one
 * the engine answered is then matched at once, being the same string.
 */
export function answeredPieces(html: string): DocumentPieces | null {
  for (const entry of [answered.client, answered.internal]) {
    if (entry && entry.text.length === html.length && entry.text === html) return entry;
  }
  return null;
}

/**
 * Prices and renders a document; a bad or too large document is answered with an error, never thrown.
 * `documents` 'client' or 'internal' renders that document alone (the other is null). Interactive answers
 * share the values of unchanged items with the interactive answer before them: treat answers as read-only.
 * `reading` reads the document's text and rows (docReading.ts).
 */
export function previewQuotation(
  engine: QuoteEngine,
  doc: Doc,
  number: string,
  date: string,
  locale: string,
  interactive: boolean,
  documents: PreviewDocuments = 'both',
  reading: DocReading = plainReading,
): PreviewResult {
  const refused = refuseTooLarge(doc, reading.rows(doc));
  if (refused) return refused;
  // The answer as a value, its documents decoded apart from its JSON.
  const result = engine.preview_result(reading.text(doc), number, date, locale, interactive, documents) as PreviewResult;
  if (interactive) {
    answered.client = piecesOf(engine, 'client', result.client_html);
    answered.internal = piecesOf(engine, 'internal', result.internal_html);
  }
  return result;
}

/** The glue's pieces of the document it answered as `html`; null when it kept none for it. */
function piecesOf(engine: QuoteEngine, which: 'client' | 'internal', html: string | null): DocumentPieces | null {
  if (html === null) return answered[which];
  const pieces = engine.document_pieces(which);
  // What the glue kept of this answer is the very string it handed over: matched at once.
  return pieces && pieces.text.length === html.length && pieces.text === html ? pieces : null;
}

/** The built-in pricing, parsed on the first call and the same object from then on. */
export function defaultPricing(engine: QuoteEngine): Pricing {
  parsedDefaults ??= JSON.parse(engine.default_pricing()) as Pricing;
  return parsedDefaults;
}

/** The pricing a document is priced with: the defaults, overridden by every given key. */
export function effectivePricing(engine: QuoteEngine, pricing: Pricing | JsonObject | null | undefined): Pricing {
  const effective: Pricing = { ...defaultPricing(engine) };
  for (const [key, value] of Object.entries(pricing ?? {})) {
    if (value !== null && value !== undefined) effective[key] = value;
  }
  return effective;
}

/** The XLSX workbook's bytes; the engine's refusal, or that of a too large document, is thrown as it stands. */
export function quotationWorkbook(
  engine: QuoteEngine,
  doc: Doc,
  number: string,
  date: string,
  locale: string,
): Uint8Array {
  const refused = refuseTooLarge(doc);
  if (refused) throw new Error(refused.errors[0]!.en);
  return engine.workbook(JSON.stringify(doc), number, date, locale);
}
