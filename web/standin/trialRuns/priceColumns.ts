// Which column of a price list's header holds the price per kg the material library keeps, as
// shops name it: a price word ("price", "单价", "价格", "吨价") or a money-per-weight unit ("元/kg"), with
// the currency and the unit it is in ("单价（元/吨）", "Price (USD/kg)", "price per tonne", "吨价"). A
// header that speaks of something about a price ("Price date", "价格备注") is no price. A price
// per tonne is read per kg; a price in another unit (per sheet, per m²) or another currency than
// the organisation's is refused, said so; where several columns could be the price, the one in
// the organisation's currency and per kg is taken, and without one such the list is not read.

/** The currency the organisation's library keeps its prices in. */
export const LIBRARY_CURRENCY = 'CNY';

export type PriceUnit = 'kg' | 't';

/** A column that holds a price, as its header says it. */
export interface PriceColumn {
  at: number;
  header: string;
  /** The header's currency, null when it names none (the library's is taken). */
  currency: string | null;
  /** The header's unit, null when it names none (per kg is taken, the library's unit). */
  unit: PriceUnit | null;
}

/** A column whose header names a price that cannot be read as a price per kg in the library's currency. */
export interface RefusedColumn {
  header: string;
  why: 'unit' | 'currency';
  /** The unit or the currency the header names. */
  named: string;
}

export type PriceColumns =
  | { ok: true; grade: number; price: PriceColumn; refused: RefusedColumn[]; passedOver: PriceColumn[] }
  | { ok: false; why: 'no_columns' }
  | { ok: false; why: 'refused'; refused: RefusedColumn[] }
  | { ok: false; why: 'which_price'; candidates: PriceColumn[]; refused: RefusedColumn[] };

const GRADE_HEADER = /grade|material|牌号|材质|材料/i;
const PRICE_WORD = /price|单价|价格|价钱|报价|吨价/i;
// Money per weight written without a price word: "元/kg", "CNY per t".
const MONEY_PER = /(?:元|cny|rmb|usd|eur|[¥￥$€])\s*(?:\/|per\b|每)/i;
// What a header says about a price that is not the price itself.
const ABOUT_PRICE = /date|日期|time|时间|note|备注|remark|说明|comment|source|来源|currency|币种|货币|status|状态|update|更新|valid|有效|计价单位|price\s*unit\b|change|变动|涨跌|%|％/i;

const CURRENCIES: readonly [RegExp, string][] = [
  [/cny|rmb|人民币|元|[¥￥]/i, 'CNY'],
  [/usd|us\$|美元|\$/i, 'USD'],
  [/eur|欧元|€/i, 'EUR'],
  [/gbp|英镑|£/i, 'GBP'],
  [/jpy|日元|円/i, 'JPY'],
  [/hkd|港元|港币/i, 'HKD'],
];

/** The header with full-width brackets and slashes as their ASCII forms. */
const plain = (header: string) => header.replace(/（/g, '(').replace(/）/g, ')').replace(/／/g, '/').trim();

const SEPARATOR = /(?:\/|(?:\b|_)per[\s_]+|每)\s*/gi;
const KILOGRAM = /^(?:kilogram(?:me)?s?|kilos?|kgs?|千克|公斤)(?![a-z])/i;
const TONNE = /^(?:tonnes?|tons?|mt|t|吨|1000\s*kg|1,000\s*kg)(?![a-z])/i;
// A price per tonne named as such: "吨价（元）".
const TONNE_PRICE = /吨价/;
const CURRENCY_WORD = /^(?:cny|rmb|usd|eur|gbp|jpy|hkd|人民币|元|美元|欧元|[¥￥$€£])/i;

/**
 * The unit a header names after "/", "per" or "每" (null: none), and the word it names when that
 * is no unit a price per kg can be read from. A currency after a slash ("单价/元") is no unit.
 */
function unitOf(header: string): { unit: PriceUnit | null; named: string | null } {
  for (const separator of header.matchAll(SEPARATOR)) {
    const rest = header.slice(separator.index + separator[0].length);
    if (KILOGRAM.test(rest)) return { unit: 'kg', named: null };
    if (TONNE.test(rest)) return { unit: 't', named: null };
    if (CURRENCY_WORD.test(rest)) continue;
    const word = /^(?:m²|m2|[a-z]+|[\u4e00-\u9fff])/i.exec(rest)?.[0];
    if (word !== undefined) return { unit: null, named: word };
  }
  return { unit: TONNE_PRICE.test(header) ? 't' : null, named: null };
}

const currencyOf = (header: string): string | null => CURRENCIES.find(([pattern]) => pattern.test(header))?.[1] ?? null;

const isPriceHeader = (header: string) => (PRICE_WORD.test(header) || MONEY_PER.test(header)) && !ABOUT_PRICE.test(header);

/** The grade column and the price column of a header line, or why none is taken. */
export function priceColumnsOf(headers: readonly string[]): PriceColumns {
  const candidates: PriceColumn[] = [];
  const refused: RefusedColumn[] = [];
  headers.forEach((raw, at) => {
    const header = plain(raw);
    if (!isPriceHeader(header)) return;
    const currency = currencyOf(header);
    const { unit, named } = unitOf(header);
    if (named !== null && unit === null) refused.push({ header: raw.trim(), why: 'unit', named });
    else if (currency !== null && currency !== LIBRARY_CURRENCY) refused.push({ header: raw.trim(), why: 'currency', named: currency });
    else candidates.push({ at, header: raw.trim(), currency, unit });
  });
  const grade = headers.findIndex((header) => GRADE_HEADER.test(header) && !isPriceHeader(plain(header)));
  if (grade < 0 || (candidates.length === 0 && refused.length === 0)) return { ok: false, why: 'no_columns' };
  if (candidates.length === 0) return { ok: false, why: 'refused', refused };
  // Of several, the one per kg; of several per kg, the one that names both its currency and its unit.
  const perKg = candidates.length === 1 ? candidates : candidates.filter((column) => column.unit !== 't');
  const chosen = perKg.length > 1 ? perKg.filter((column) => column.unit === 'kg' && column.currency === LIBRARY_CURRENCY) : perKg;
  if (chosen.length !== 1) return { ok: false, why: 'which_price', candidates, refused };
  const price = chosen[0]!;
  return { ok: true, grade, price, refused, passedOver: candidates.filter((column) => column !== price) };
}
