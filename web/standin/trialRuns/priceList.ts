// A price list as spreadsheets write it (CSV, or a spreadsheet's "Unicode text"): its characters
// in UTF-8, UTF-16 or GBK (a spreadsheet's default on Chinese Windows), with or without a
// byte-order mark; its cells split by the one delimiter its header line uses, with RFC 4180
// quoting (a quoted cell may hold the delimiter, a doubled quote or a line break); a grade column
// and a price column named in Chinese or English, in the unit and currency its header says
// (priceColumns.ts); and its prices read as plain decimal numbers, with the decimal separator the
// list's own numbers show (a 21.5 among them says points) and thousands separators. Every line
// that is not read is kept with why, a price no sheet costs per kg among them.
import { priceColumnsOf, type PriceColumn, type RefusedColumn } from './priceColumns';

export interface PricedLine {
  /** The line's number in the file, from 1 (the header). */
  lineNo: number;
  /** The line's cells joined as the file has them. */
  text: string;
  grade: string;
  /** The price per kg, converted from the column's unit. */
  price: number;
  /** The price as the list gives it, in the column's unit. */
  listed: number;
}

export type SkipReason = 'no_grade' | 'no_price' | 'not_a_number' | 'out_of_range' | 'implausible';

export interface SkippedLine {
  lineNo: number;
  text: string;
  why: SkipReason;
  /** The price per kg it would have had, for a price no sheet costs. */
  price?: number;
}

export type Decimal = '.' | ',';

export type PriceList =
  | { ok: true; delimiter: string; encoding: string; decimal: Decimal; column: PriceColumn; refused: RefusedColumn[]; passedOver: PriceColumn[]; lines: PricedLine[]; skipped: SkippedLine[] }
  | { ok: false; why: 'empty' | 'no_columns'; encoding: string }
  | { ok: false; why: 'refused'; encoding: string; refused: RefusedColumn[] }
  | { ok: false; why: 'which_price'; encoding: string; candidates: PriceColumn[]; refused: RefusedColumn[] };

/** What a sheet costs per kg, from carbon steel to titanium: a price outside it is a price in another unit. */
export const PLAUSIBLE_PER_KG: readonly [number, number] = [0.5, 1000];

const DELIMITERS = [',', ';', '\t'] as const;

/** The characters of the file, by its byte-order mark, else UTF-16 told by its zero bytes, else UTF-8, else GBK. */
export function decodeList(bytes: Uint8Array): { text: string; encoding: string } {
  const decode = (encoding: string, from = 0) => ({ text: new TextDecoder(encoding).decode(bytes.subarray(from)), encoding });
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return decode('utf-8', 3);
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return decode('utf-16le', 2);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return decode('utf-16be', 2);
  // Text in UTF-16 without a mark: ASCII characters leave every other byte zero.
  const pairs = Math.min(bytes.length >> 1, 512);
  let evenZeros = 0;
  let oddZeros = 0;
  for (let i = 0; i < pairs; i++) {
    if (bytes[2 * i] === 0) evenZeros++;
    if (bytes[2 * i + 1] === 0) oddZeros++;
  }
  if (pairs > 0 && oddZeros > pairs / 2 && evenZeros === 0) return decode('utf-16le');
  if (pairs > 0 && evenZeros > pairs / 2 && oddZeros === 0) return decode('utf-16be');
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'utf-8' };
  } catch {
    return decode('gbk');
  }
}

/** The delimiter the header line uses most, outside quotes; a comma when it uses none. */
function delimiterOf(text: string): string {
  const counts = new Map<string, number>(DELIMITERS.map((d) => [d, 0]));
  let quoted = false;
  for (const char of text) {
    if (char === '"') quoted = !quoted;
    else if (!quoted && (char === '\n' || char === '\r')) break;
    else if (!quoted && counts.has(char)) counts.set(char, counts.get(char)! + 1);
  }
  const [delimiter, count] = [...counts].reduce((best, entry) => (entry[1] > best[1] ? entry : best));
  return count > 0 ? delimiter : ',';
}

/** The records of the text: cells split by the delimiter, RFC 4180 quotes, each with its first line's number. */
function recordsOf(text: string, delimiter: string): { lineNo: number; cells: string[] }[] {
  const records: { lineNo: number; cells: string[] }[] = [];
  let cells: string[] = [];
  let cell = '';
  let quoted = false;
  let line = 1;
  let startLine = 1;
  const endRecord = () => {
    cells.push(cell);
    if (cells.some((c) => c.trim() !== '')) records.push({ lineNo: startLine, cells });
    cells = [];
    cell = '';
  };
  for (let i = 0; i < text.length; i++) {
    const char = text[i]!;
    if (quoted) {
      if (char === '"' && text[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (char === '"') quoted = false;
      else {
        if (char === '\n') line++;
        cell += char;
      }
    } else if (char === '"' && cell.trim() === '') {
      quoted = true;
      cell = '';
    } else if (char === delimiter) {
      cells.push(cell);
      cell = '';
    } else if (char === '\n' || char === '\r') {
      if (char === '\r' && text[i + 1] === '\n') i++;
      endRecord();
      line++;
      startLine = line;
    } else cell += char;
  }
  if (cell !== '' || cells.length > 0) endRecord();
  return records;
}

const CURRENCY = /^(?:¥|￥|\$|€|CNY|RMB)\s*|\s*(?:元|CNY|RMB)$/gi;
const SPACE = '[ \\u00a0\\u202f]';
const GROUPED = (thousands: string, decimal: string) => new RegExp(`^\\d{1,3}(?:${thousands}\\d{3})+(?:${decimal}\\d+)?$`);
// A cell that shows its decimal separator: a separator not followed by exactly three digits, or
// one after groups of three apart by the other separator.
const SHOWS_POINT = /^\d+\.(?:\d{1,2}|\d{4,})$|^\d{4,}\.\d+$|^\d{1,3}(?:[, \u00a0\u202f]\d{3})+\.\d+$/;
const SHOWS_COMMA = /^\d+,(?:\d{1,2}|\d{4,})$|^\d{4,},\d+$|^\d{1,3}(?:[. \u00a0\u202f]\d{3})+,\d+$/;

const bare = (cell: string) => cell.trim().replace(CURRENCY, '');

/**
 * The decimal separator the list's prices show: the one more of its cells show; a point when
 * none shows one (a 4.125 alone reads 4.125, as most lists are written).
 */
export function decimalOf(cells: readonly string[]): Decimal {
  let points = 0;
  let commas = 0;
  for (const cell of cells) {
    const text = bare(cell);
    if (SHOWS_POINT.test(text)) points++;
    else if (SHOWS_COMMA.test(text)) commas++;
  }
  return commas > points ? ',' : '.';
}

/**
 * A price as a decimal number: digits, the list's decimal separator, groups of three digits
 * apart by thousands separators (the other separator, or spaces), and a currency sign. Anything
 * else (a sign, an exponent, hexadecimal digits, "Infinity", the other decimal separator) is no
 * number.
 */
export function priceOf(cell: string, decimal: Decimal): number | null {
  const text = bare(cell);
  const point = decimal === '.';
  if (new RegExp(`^\\d+(?:${point ? '\\.' : ','}\\d+)?$`).test(text)) return Number(text.replace(',', '.'));
  for (const thousands of point ? [',', SPACE] : ['\\.', SPACE]) {
    if (GROUPED(thousands, point ? '\\.' : ',').test(text)) return Number(text.replace(new RegExp(thousands, 'g'), '').replace(',', '.'));
  }
  return null;
}

/** A price per kg from a price in the column's unit, without the float's trailing noise. */
const perKg = (price: number, column: PriceColumn) => (column.unit === 't' ? Number((price / 1000).toPrecision(12)) : price);

export function readPriceList(bytes: Uint8Array): PriceList {
  const { text, encoding } = decodeList(bytes);
  const delimiter = delimiterOf(text);
  const records = recordsOf(text, delimiter);
  if (records.length === 0) return { ok: false, why: 'empty', encoding };
  const columns = priceColumnsOf(records[0]!.cells.map((cell) => cell.trim()));
  if (!columns.ok) return { ...columns, encoding };
  const { grade: gradeAt, price: column, refused, passedOver } = columns;
  const body = records.slice(1);
  const decimal = decimalOf(body.map(({ cells }) => cells[column.at] ?? ''));
  const lines: PricedLine[] = [];
  const skipped: SkippedLine[] = [];
  const [least, most] = PLAUSIBLE_PER_KG;
  for (const { lineNo, cells } of body) {
    const shown = cells.map((cell) => cell.trim()).join(delimiter === '\t' ? ' ' : delimiter);
    const grade = (cells[gradeAt] ?? '').trim();
    const priceCell = (cells[column.at] ?? '').trim();
    const read = priceOf(priceCell, decimal);
    const price = read === null ? null : perKg(read, column);
    const why: SkipReason | null =
      grade === '' ? 'no_grade' : priceCell === '' ? 'no_price' : price === null ? 'not_a_number' : price <= 0 ? 'out_of_range' : price < least || price > most ? 'implausible' : null;
    if (why === 'implausible') skipped.push({ lineNo, text: shown, why, price: price! });
    else if (why) skipped.push({ lineNo, text: shown, why });
    else lines.push({ lineNo, text: shown, grade, price: price!, listed: read! });
  }
  return { ok: true, delimiter, encoding, decimal, column, refused, passedOver, lines, skipped };
}
