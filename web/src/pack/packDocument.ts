// The pack document `pack.json` (version 1) as the pack agent writes it, and its one reader.
// The agent runs outside the program, so the text is outside input: the reader refuses a
// document whose required fields are missing or mistyped, normalises the drawing checks and
// construct lists, and keeps everything else (further fields included) as it comes. Fields the
// reader does not test are typed as the agent documents them, but only the views rely on them.
import { isPlainObject, type Fields } from '../data/plainObject';

export interface PackDocument {
  version: 1;
  /** Language of the agent's own texts (reasons, notes, summary lines). */
  locale: string;
  /** The sheet-metal parts, in the agent's order. */
  parts: PackPart[];
  /** Items that are not sheet parts: made by hand, not sheet metal, or unfinished. */
  others: PackOther[];
  stock: PackStock[];
  notes: PackNote[];
  /** Process names the organisation's process library lacks. */
  missing_processes: string[];
  totals: PackTotals;
  /** Present when the run ended early and the pack holds only the finished parts. */
  partial?: PackPartial;
  [field: string]: unknown;
}

export interface PackPart {
  /** The drawing number: the key of marks, comments and compare entries. */
  id: string;
  name: string;
  /** `ok`, `warning`, `manual`, `unfinished`, `other`, or a value shown raw. */
  status: string;
  material: string;
  category: string;
  finish: string;
  /** Sheet thickness in mm. */
  thickness: number;
  /** Pieces per set. */
  quantity: number;
  summary: string[];
  sources: PackSource[];
  /** `scan`: read from a scanned drawing. */
  flags: string[];
  findings: PackFinding[];
  flat: { size: number[]; mass_kg?: number; [field: string]: unknown };
  /** Output names: `dxf` the flat pattern (may be empty), `drawing`, `step`, `description`. */
  files: { dxf: string; drawing?: string; step?: string; description?: string; [field: string]: unknown };
  drawing_check?: DrawingCheck;
  /** Construct codes, never empty when present. */
  constructs?: string[];
  [field: string]: unknown;
}

export interface PackOther {
  id: string;
  /** `manual`, `other`, `unfinished`, or a value shown raw. */
  kind: string;
  name?: string;
  reason?: string;
  constructs?: string[];
  [field: string]: unknown;
}

export interface PackSource {
  field: string;
  value: string;
  /** `drawing`, `dxf`, `list`, `notes`, `answer`, `model`, `mass`, `assumed`, or shown raw. */
  source: string;
}

export interface PackFinding {
  code: string;
  /** `customer`, `shop`, `auto`, or shown raw. */
  level: string;
  zh: string;
  en: string;
  /** The model face the finding concerns. */
  face?: string;
}

export interface PackNote {
  text: string;
  level: string;
  [field: string]: unknown;
}

export interface PackStock {
  material: string;
  thickness: number;
  pieces: number;
  area_m2: number;
  /** [width, height] in mm. */
  sheet: number[];
  /** Number of sheets, an estimate. */
  sheets: number;
}

export interface PackTotals {
  pieces: number;
  mass_kg: number;
  [field: string]: unknown;
}

export interface PackPartial {
  /** `timed_out`, `stopped`, `engine_error`, or any other value. */
  reason: string;
}

export interface DrawingCheck {
  mass?: CheckFigure;
  size: CheckFigure[];
  flat: CheckFigure[];
  /** The model's mass at 1 g/cm³ against the drawing's: kept only when it explains a failed mass check. */
  mass_unit_density?: CheckFigure;
}

export interface CheckFigure {
  /** The value on the drawing. */
  drawing: number;
  /** The value measured on the model. */
  model: number;
  /** The allowed deviation. */
  limit: number;
  ok: boolean;
  /** Decimals the agent asks for: an integer from 0 to 10. */
  decimals?: number;
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isNumber = (value: unknown): value is number => typeof value === 'number';
// JSON reads a number too large for a double (1e999) as an infinity.
const isFiniteNumber = (value: unknown): value is number => Number.isFinite(value);

function hasTypes(object: Fields, names: readonly string[], test: (value: unknown) => boolean): boolean {
  return names.every((name) => test(object[name]));
}

/**
 * The pack document of `text`, or null when it cannot be read. The result is the parsed JSON
 * itself, with each part's and other's drawing check and constructs normalised in place.
 */
export function parsePack(text: string): PackDocument | null {
  let pack: unknown;
  try {
    pack = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(pack) || pack.version !== 1 || !isText(pack.locale)) return null;
  if (!hasTypes(pack, ['parts', 'others', 'stock', 'notes', 'missing_processes'], Array.isArray)) return null;
  if (!isPlainObject(pack.totals)) return null;
  const { parts, others, notes } = pack as { parts: unknown[]; others: unknown[]; notes: unknown[] };
  if (!parts.every(readPart) || !others.every(readOther) || !notes.every(isNote)) return null;
  return pack as PackDocument;
}

function readPart(part: unknown): boolean {
  if (!isPlainObject(part)) return false;
  if (!hasTypes(part, ['id', 'name', 'status', 'material', 'category', 'finish'], isText)) return false;
  if (!hasTypes(part, ['thickness', 'quantity'], isNumber)) return false;
  if (!hasTypes(part, ['summary', 'sources', 'flags', 'findings'], Array.isArray)) return false;
  if (!isPlainObject(part.flat) || !Array.isArray(part.flat.size)) return false;
  if (!isPlainObject(part.files) || !isText(part.files.dxf)) return false;
  replaceOrRemove(part, 'drawing_check', readDrawingCheck(part.drawing_check));
  replaceOrRemove(part, 'constructs', readConstructs(part.constructs));
  return true;
}

function readOther(other: unknown): boolean {
  if (!isPlainObject(other) || !hasTypes(other, ['id', 'kind'], isText)) return false;
  replaceOrRemove(other, 'constructs', readConstructs(other.constructs));
  return true;
}

function isNote(note: unknown): boolean {
  return isPlainObject(note) && hasTypes(note, ['text', 'level'], isText);
}

function replaceOrRemove(object: Fields, name: string, value: unknown): void {
  if (value === null) delete object[name];
  else object[name] = value;
}

/** A figure of the drawing check, or null when it lacks a finite value or its verdict. */
export function readCheckFigure(value: unknown): CheckFigure | null {
  if (!isPlainObject(value)) return null;
  const { drawing, model, limit, ok, decimals } = value;
  if (!isFiniteNumber(drawing) || !isFiniteNumber(model) || !isFiniteNumber(limit) || typeof ok !== 'boolean') return null;
  const figure: CheckFigure = { drawing, model, limit, ok };
  if (isFiniteNumber(decimals) && Number.isInteger(decimals) && decimals >= 0 && decimals <= 10) figure.decimals = decimals;
  return figure;
}

/** The figures of a drawing check that can be shown, or null when none can. */
export function readDrawingCheck(value: unknown): DrawingCheck | null {
  if (!isPlainObject(value)) return null;
  const figures = (list: unknown) => (Array.isArray(list) ? list.map(readCheckFigure).filter((f) => f !== null) : []);
  const mass = readCheckFigure(value.mass);
  // Members in the order the record lists them, which is the order a compare shows them in.
  const check: DrawingCheck = { ...(mass && { mass }), size: figures(value.size), flat: figures(value.flat) };
  const unitDensity = readCheckFigure(value.mass_unit_density);
  if (unitDensity?.ok && mass && !mass.ok) check.mass_unit_density = unitDensity;
  return mass || check.size.length > 0 || check.flat.length > 0 ? check : null;
}

/** The construct codes that say something (kept as written), or null when none do. */
export function readConstructs(value: unknown): string[] | null {
  if (!Array.isArray(value)) return null;
  const codes = value.filter((code): code is string => isText(code) && code.trim() !== '');
  return codes.length > 0 ? codes : null;
}
