// A price list as spreadsheets write it (CSV): its characters in UTF-8, UTF-16 or GBK (a
// spreadsheet's default on Chinese Windows), with or without a byte-order mark; its cells split
// by the one delimiter its header line uses, with RFC 4180 quoting (a quoted cell may hold the
// delimiter, a doubled quote or a line break); a grade column and a price column named in
// Chinese or English; and its prices read as plain decimal numbers, with the decimal comma and
// the thousands separators the delimiter allows. Every line that is not read is kept with why.

export interface PricedLine {
  /** The line's number in the file, from 1 (the header). */
  lineNo: number;
  /** The line's cells joined as the file has them. */
  text: string;
  grade: string;
  price: number;
}

export type SkipReason = 'no_grade' | 'no_price' | 'not_a_number' | 'out_of_range';

export interface SkippedLine {
  lineNo: number;
  text: string;
  why: SkipReason;
}

export type PriceList =
  | { ok: true; delimiter: string; encoding: string; lines: PricedLine[]; skipped: SkippedLine[] }
  | { ok: false; why: 'empty' | 'no_columns'; encoding: string };

/** The sane range of a price per kg. */
export const MAX_PRICE = 100_000;

const GRADE_HEADER = /grade|material|牌号|材质|材料/i;
const PRICE_HEADER = /price|单价|价格|元\s*\/\s*(?:kg|千克|公斤)/i;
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
const GROUPED = (thousands: string, decimal: string) => new RegExp(`^\\d{1,3}(?:${thousands}\\d{3})+(?:${decimal}\\d+)?$`);
const SPACE = '[ \\u00a0\\u202f]';

/**
 * A price as a decimal number: digits, the decimal separator the delimiter allows (a point, or a
 * comma in a list split by semicolons or tabs), groups of three digits apart by thousands
 * separators (commas or points, the other one, or spaces), and a currency sign. Anything else (a
 * sign, an exponent, hexadecimal digits, "Infinity") is no number.
 */
export function priceOf(cell: string, delimiter: string): number | null {
  const text = cell.trim().replace(CURRENCY, '');
  const decimalComma = delimiter !== ',';
  if (/^\d+(?:\.\d+)?$/.test(text) && !(decimalComma && /^\d{1,3}\.\d{3}$/.test(text))) return Number(text);
  if (decimalComma && /^\d+,\d+$/.test(text)) return Number(text.replace(',', '.'));
  for (const [thousands, decimal] of [[',', '\\.'], [SPACE, '\\.'], ...(decimalComma ? [['\\.', ','], [SPACE, ',']] : [])] as const) {
    if (GROUPED(thousands, decimal).test(text)) return Number(text.replace(new RegExp(thousands, 'g'), '').replace(',', '.'));
  }
  return null;
}

export function readPriceList(bytes: Uint8Array): PriceList {
  const { text, encoding } = decodeList(bytes);
  const delimiter = delimiterOf(text);
  const records = recordsOf(text, delimiter);
  if (records.length === 0) return { ok: false, why: 'empty', encoding };
  const header = records[0]!.cells.map((cell) => cell.trim());
  const gradeAt = header.findIndex((cell) => GRADE_HEADER.test(cell));
  const priceAt = header.findIndex((cell) => PRICE_HEADER.test(cell));
  if (gradeAt < 0 || priceAt < 0) return { ok: false, why: 'no_columns', encoding };
  const lines: PricedLine[] = [];
  const skipped: SkippedLine[] = [];
  for (const { lineNo, cells } of records.slice(1)) {
    const shown = cells.map((cell) => cell.trim()).join(delimiter === '\t' ? ' ' : delimiter);
    const grade = (cells[gradeAt] ?? '').trim();
    const priceCell = (cells[priceAt] ?? '').trim();
    const price = priceOf(priceCell, delimiter);
    const why: SkipReason | null = grade === '' ? 'no_grade' : priceCell === '' ? 'no_price' : price === null ? 'not_a_number' : price <= 0 || price > MAX_PRICE ? 'out_of_range' : null;
    if (why) skipped.push({ lineNo, text: shown, why });
    else lines.push({ lineNo, text: shown, grade, price: price! });
  }
  return { ok: true, delimiter, encoding, lines, skipped };
}
