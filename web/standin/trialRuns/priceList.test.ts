// Price lists as shops write them: delimiters, quoting, the decimal separator their own numbers
// show, thousands separators, the unit and currency in the price header, several columns that
// could be the price, the encodings of Chinese and Western machines, and the lines that are no
// price or no plausible one.
import { describe, expect, it } from 'vitest';
import { decimalOf, priceOf, readPriceList } from './priceList';

const utf8 = (text: string) => new TextEncoder().encode(text);
const utf16le = (text: string) => new Uint8Array(Buffer.from(text, 'utf16le'));
const utf16be = (text: string) => new Uint8Array(Buffer.from(text, 'utf16le').swap16());
const hex = (digits: string) => new Uint8Array(Buffer.from(digits, 'hex'));

describe('reading a price list', () => {
  // What each list means: its delimiter, the column its prices come from, and each grade's price per kg.
  it.each<[string, Uint8Array, string, string, [string, number][], [number, string][]]>([
    ['tabs in UTF-8: 4.125 is four and a bit', utf8('Grade\tPrice\nQ235\t4.125\n'), '\t', 'Price', [['Q235', 4.125]], []],
    ["a spreadsheet's UTF-16 “Unicode text”, tab-separated", utf16le('\ufeffGrade\tPrice\r\nQ235\t4.125\r\n'), '\t', 'Price', [['Q235', 4.125]], []],
    ['semicolons whose 21.5 shows decimal points', utf8('Grade;Price\nQ235;4.125\nSUS304;21.5\n'), ';', 'Price', [['Q235', 4.125], ['SUS304', 21.5]], []],
    ['semicolons whose 6,20 shows decimal commas', utf8('牌号;单价 (元/kg)\nQ235;6,20\nSUS304;21,5\n'), ';', '单价 (元/kg)', [['Q235', 6.2], ['SUS304', 21.5]], []],
    ['decimal commas, points and spaces between thousands, per tonne', utf8('牌号;单价 (元/吨)\nQ235;4.500,00\nSUS304;21 500,5\n'), ';', '单价 (元/吨)', [['Q235', 4.5], ['SUS304', 21.5005]], []],
    ['yuan per tonne in a Chinese header', utf8('材质,单价（元/吨）\nQ235,4500\n'), ',', '单价（元/吨）', [['Q235', 4.5]], []],
    ['CNY per t', utf8('Grade,Price (CNY/t)\nQ235,4500\n'), ',', 'Price (CNY/t)', [['Q235', 4.5]], []],
    ['yuan per kilogram in Chinese, with decimal commas', utf8('牌号;单价（元/千克）\nQ235;4,5\nSUS304;21,5\n'), ';', '单价（元/千克）', [['Q235', 4.5], ['SUS304', 21.5]], []],
    ['per tonne in words, with a quoted thousands comma', utf8('Grade,Price per tonne\nQ235,"4,500"\n'), ',', 'Price per tonne', [['Q235', 4.5]], []],
    ['per 1000 kg', utf8('Grade,Price (CNY/1000kg)\nQ235,4500\n'), ',', 'Price (CNY/1000kg)', [['Q235', 4.5]], []],
    ['a tonne price (吨价) in yuan', utf8('牌号,吨价（元）\nQ235,4500\n'), ',', '吨价（元）', [['Q235', 4.5]], []],
    ['the price in CNY over the one in USD', utf8('Grade,Price (USD/kg),Price (CNY/kg)\nQ235,0.62,4.5\n'), ',', 'Price (CNY/kg)', [['Q235', 4.5]], []],
    ['the price per kg over the one per tonne', utf8('Grade,Price (CNY/t),Price (CNY/kg)\nQ235,4400,4.5\n'), ',', 'Price (CNY/kg)', [['Q235', 4.5]], []],
    ['a price that names no unit over the one per tonne', utf8('牌号,单价（元/吨）,单价\nQ235,4400,4.5\n'), ',', '单价', [['Q235', 4.5]], []],
    ['a price date is no price', utf8('Grade,Price date,Price\nQ235,2026-01-05,4.5\n'), ',', 'Price', [['Q235', 4.5]], []],
    ['yuan after a slash is a currency, and a note is no price', utf8('牌号,单价/元,价格备注\nQ235,4.5,含税\n'), ',', '单价/元', [['Q235', 4.5]], []],
    ['quoted fields, as spreadsheets export them', utf8('"material","price_per_kg","note"\r\n"Q235","6.20","cold, rolled"\r\n"SUS304","21.50","say ""hi"""\r\n'), ',', 'price_per_kg', [['Q235', 6.2], ['SUS304', 21.5]], []],
    ['a quoted line break, counted in the line numbers', utf8('grade,price\n"AL5052\nH32",20\nQ235,0x10\n'), ',', 'price', [['AL5052\nH32', 20]], [[4, 'not_a_number']]],
    ['a byte-order mark and Chinese headers', utf8('\ufeff材料,价格\nQ235,6.2\n'), ',', '价格', [['Q235', 6.2]], []],
    ['GBK, as on Chinese Windows', hex('b2c4c1cf2cbcdbb8f10a513233352c362e320a'), ',', '价格', [['Q235', 6.2]], []],
    ['UTF-16 with its mark, tabs and a decimal comma', utf16le('\ufeff材料\t单价\r\nQ235\t6,2\r\n'), '\t', '单价', [['Q235', 6.2]], []],
    ['UTF-16 big-endian', utf16be('\ufeffgrade;price\nQ235;7,5\n'), ';', 'price', [['Q235', 7.5]], []],
    ['UTF-16 without a mark', utf16le('grade,price\nQ235,8\n'), ',', 'price', [['Q235', 8]], []],
    ['a price per kg no sheet costs: a price per tonne under a header without its unit', utf8('grade,price\nQ235,4500\nSUS304,21.5\n'), ',', 'price', [['SUS304', 21.5]], [[2, 'implausible']]],
    ['a price per kg a header per tonne makes too small', utf8('grade,price (元/吨)\nQ235,4.5\n'), ',', 'price (元/吨)', [], [[2, 'implausible']]],
    [
      'lines that are no price',
      utf8('grade,price\nA,0x10\nB,1e308\nC,Infinity\nD,-5\nE,0\nF,200000\n,5\nG,\nH,¥7.5\n'),
      ',',
      'price',
      [['H', 7.5]],
      [[2, 'not_a_number'], [3, 'not_a_number'], [4, 'not_a_number'], [5, 'not_a_number'], [6, 'out_of_range'], [7, 'implausible'], [8, 'no_grade'], [9, 'no_price']],
    ],
  ])('%s', (_name, bytes, delimiter, column, lines, skipped) => {
    const list = readPriceList(bytes);
    expect(list.ok && [list.delimiter, list.column.header]).toEqual([delimiter, column]);
    if (!list.ok) return;
    expect(list.lines.map((line) => [line.grade, line.price])).toEqual(lines);
    expect(list.skipped.map((line) => [line.lineNo, line.why])).toEqual(skipped);
  });

  it('keeps the price per kg a line would have had where it is implausible, and names the columns it did not take', () => {
    const list = readPriceList(utf8('Grade,Price (USD/kg),Price,Price (CNY/kg)\nQ235,0.62,4.4,4500\n'));
    expect(list).toMatchObject({ ok: true, column: { header: 'Price (CNY/kg)' }, refused: [{ header: 'Price (USD/kg)', why: 'currency', named: 'USD' }], passedOver: [{ header: 'Price' }] });
    expect(list.ok && list.skipped).toEqual([{ lineNo: 2, text: 'Q235,0.62,4.4,4500', why: 'implausible', price: 4500 }]);
  });

  it.each([
    ['an empty file', utf8(''), { why: 'empty' }],
    ['a mark and blank lines only', utf8('\ufeff\r\n\r\n'), { why: 'empty' }],
    ['a list without a grade or a price column', utf8('a,b\n1,2\n'), { why: 'no_columns' }],
    ['a list whose only price-like column is a date', utf8('Grade,Price date\nQ235,2026-01-05\n'), { why: 'no_columns' }],
    ['a price per sheet', utf8('Grade,单价（元/张）\nQ235,30\n'), { why: 'refused', refused: [{ header: '单价（元/张）', why: 'unit', named: '张' }] }],
    ['a price per square metre', utf8('Grade,Price per m²\nQ235,30\n'), { why: 'refused', refused: [{ why: 'unit', named: 'm²' }] }],
    ['a price in another currency only', utf8('Grade,Price (USD/kg)\nQ235,0.62\n'), { why: 'refused', refused: [{ why: 'currency', named: 'USD' }] }],
    ['two prices that name no unit or currency', utf8('Grade,Price,Price\nQ235,4.5,4.4\n'), { why: 'which_price', candidates: [{ header: 'Price' }, { header: 'Price' }] }],
    ['two prices per tonne', utf8('Grade,Price (CNY/t),单价（元/吨）\nQ235,4500,4400\n'), { why: 'which_price' }],
  ])('says why it reads nothing from %s', (_name, bytes, why) => {
    expect(readPriceList(bytes)).toMatchObject({ ok: false, ...why });
  });

  it.each([30, 100_000])('reads every one of %i lines', (count) => {
    const text = ['grade;price', ...Array.from({ length: count }, (_, i) => `Q${i};${(i % 900) + 1},25`)].join('\n');
    const list = readPriceList(utf8(text));
    expect(list.ok && list.lines.length).toBe(count);
    expect(list.ok && list.lines.at(-1)).toMatchObject({ lineNo: count + 1, grade: `Q${count - 1}`, price: ((count - 1) % 900) + 1.25 });
  });

  it.each<[string[], string]>([
    [['4.125'], '.'],
    [['4.125', '21.5'], '.'],
    [['4.125', '6,20'], ','],
    [['1.250,00'], ','],
    [['1,250.00', '4,5'], '.'],
    [['4500', '1 250'], '.'],
  ])('tells the decimal separator of %j as "%s"', (cells, decimal) => {
    expect(decimalOf(cells)).toBe(decimal);
  });

  it.each<[string, '.' | ',', number | null]>([
    ['6.2', '.', 6.2],
    ['6,2', '.', null],
    ['6,2', ',', 6.2],
    ['1,250', '.', 1250],
    ['1.250', ',', 1250],
    ['1.250', '.', 1.25],
    ['4.125', '.', 4.125],
    ['1 250,5', ',', 1250.5],
    ['12,34,567', '.', null],
    ['+5', '.', null],
    ['5.', '.', null],
    ['NaN', '.', null],
  ])('reads the price %s with the decimal "%s" as %s', (cell, decimal, price) => {
    expect(priceOf(cell, decimal)).toBe(price);
  });
});
