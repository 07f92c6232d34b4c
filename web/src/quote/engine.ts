// The quotation engine on the page: one shared load of the WebAssembly module, and its three
// entry points with JSON texts turned into values.
import type { InitOutput } from 'corvane_quote';

export type QuoteEngine = InitOutput;

/** A JSON object as the engine reads and writes it. */
export type JsonObject = { [key: string]: unknown };

/** A quotation document: the agent's draft and the organisation's pricing. */
export interface Doc {
  draft: JsonObject;
  pricing: JsonObject;
}

/** An issue of a preview, with both texts prefixed by the item it belongs to. */
export interface PreviewIssue {
  'zh-CN': string;
  en: string;
  item: number | null;
  path: string | null;
}

/** The engine's answer to a preview; the documents and the quote are null when unreadable. */
export interface PreviewResult {
  errors: PreviewIssue[];
  warnings: PreviewIssue[];
  complete: boolean;
  client_html: string | null;
  internal_html: string | null;
  quote: JsonObject | null;
}

let sharedLoad: Promise<QuoteEngine> | null = null;
let parsedDefaults: JsonObject | null = null;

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

/** Prices and renders a document; a bad document is answered with an error, never thrown. */
export function previewQuotation(
  engine: QuoteEngine,
  doc: Doc,
  number: string,
  date: string,
  locale: string,
  interactive: boolean,
): PreviewResult {
  return JSON.parse(engine.preview(JSON.stringify(doc), number, date, locale, interactive)) as PreviewResult;
}

/** The built-in pricing, parsed on the first call and the same object from then on. */
export function defaultPricing(engine: QuoteEngine): JsonObject {
  parsedDefaults ??= JSON.parse(engine.default_pricing()) as JsonObject;
  return parsedDefaults;
}

/** The pricing a document is priced with: the defaults, overridden by every given key. */
export function effectivePricing(engine: QuoteEngine, pricing: JsonObject | null | undefined): JsonObject {
  const effective: JsonObject = { ...defaultPricing(engine) };
  for (const [key, value] of Object.entries(pricing ?? {})) {
    if (value !== null && value !== undefined) effective[key] = value;
  }
  return effective;
}

/** The XLSX workbook's bytes; the engine's refusal is thrown as it stands. */
export function quotationWorkbook(
  engine: QuoteEngine,
  doc: Doc,
  number: string,
  date: string,
  locale: string,
): Uint8Array {
  return engine.workbook(JSON.stringify(doc), number, date, locale);
}
