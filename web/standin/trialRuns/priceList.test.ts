// Price lists as spreadsheets write them: delimiters, quoting, decimal commas and thousands
// separators, the encodings of Chinese and Western machines, and the lines that are no price.
import { describe, expect, it } from 'vitest';
import { priceOf, readPriceList } from './priceList';

const utf8 = (text: string) => new TextEncoder().encode(text);
const utf16le = (text: string) => new Uint8Array(Buffer.from(text, 'utf16le'));
const utf16be = (text: string) => new Uint8Array(Buffer.from(text, 'utf16le').swap16());
const hex = (digits: string) => new Uint8Array(Buffer.from(digits, 'hex'));

describe('reading a price list', () => {
  it.each<[string, Uint8Array, string, [string, number][], [number, string][]]>([
    ['semicolons with decimal commas', utf8('牌号;单价 (元/kg)\nQ235;6,20\nSUS304;1.250,00\nAL5052;1 250,5\n'), ';', [['Q235', 6.2], ['SUS304', 1250], ['AL5052', 1250.5]], []],
    ['quoted fields, as spreadsheets export them', utf8('"material","price_per_kg","note"\r\n"Q235","6.20","cold, rolled"\r\n"SUS304","1,250.00","say ""hi"""\r\n'), ',', [['Q235', 6.2], ['SUS304', 1250]], []],
    ['a quoted line break, counted in the line numbers', utf8('grade,price\n"AL5052\nH32",20\nQ235,0x10\n'), ',', [['AL5052\nH32', 20]], [[4, 'not_a_number']]],
    ['a byte-order mark and Chinese headers', utf8('\ufeff材料,价格\nQ235,6.2\n'), ',', [['Q235', 6.2]], []],
    ['GBK, as on Chinese Windows', hex('b2c4c1cf2cbcdbb8f10a513233352c362e320a'), ',', [['Q235', 6.2]], []],
    ['UTF-16 with its mark and tabs', utf16le('\ufeff材料\t单价\r\nQ235\t6,2\r\n'), '\t', [['Q235', 6.2]], []],
    ['UTF-16 big-endian', utf16be('\ufeffgrade;price\nQ235;7,5\n'), ';', [['Q235', 7.5]], []],
    ['UTF-16 without a mark', utf16le('grade,price\nQ235,8\n'), ',', [['Q235', 8]], []],
    [
      'lines that are no price',
      utf8('grade,price\nA,0x10\nB,1e308\nC,Infinity\nD,-5\nE,0\nF,200000\n,5\nG,\nH,¥7.5\n'),
      ',',
      [['H', 7.5]],
      [[2, 'not_a_number'], [3, 'not_a_number'], [4, 'not_a_number'], [5, 'not_a_number'], [6, 'out_of_range'], [7, 'out_of_range'], [8, 'no_grade'], [9, 'no_price']],
    ],
  ])('%s', (_name, bytes, delimiter, lines, skipped) => {
    const list = readPriceList(bytes);
    expect(list.ok && list.delimiter).toBe(delimiter);
    if (!list.ok) return;
    expect(list.lines.map((line) => [line.grade, line.price])).toEqual(lines);
    expect(list.skipped.map((line) => [line.lineNo, line.why])).toEqual(skipped);
  });

  it.each([
    ['an empty file', utf8(''), 'empty'],
    ['a mark and blank lines only', utf8('\ufeff\r\n\r\n'), 'empty'],
    ['a list without a grade or a price column', utf8('a,b\n1,2\n'), 'no_columns'],
  ])('says why it reads nothing from %s', (_name, bytes, why) => {
    expect(readPriceList(bytes)).toMatchObject({ ok: false, why });
  });

  it.each([30, 100_000])('reads every one of %i lines', (count) => {
    const text = ['grade;price', ...Array.from({ length: count }, (_, i) => `Q${i};${(i % 1000) + 1},25`)].join('\n');
    const list = readPriceList(utf8(text));
    expect(list.ok && list.lines.length).toBe(count);
    expect(list.ok && list.lines.at(-1)).toMatchObject({ lineNo: count + 1, grade: `Q${count - 1}`, price: ((count - 1) % 1000) + 1.25 });
  });

  it.each<[string, string, number | null]>([
    ['6.2', ',', 6.2],
    ['6,2', ',', null],
    ['6,2', ';', 6.2],
    ['1,250', ',', 1250],
    ['1.250', ';', 1250],
    ['1.250', ',', 1.25],
    ['12,34,567', ',', null],
    ['+5', ',', null],
    ['5.', ',', null],
    ['NaN', ',', null],
  ])('reads the price %s split by "%s" as %s', (cell, delimiter, price) => {
    expect(priceOf(cell, delimiter)).toBe(price);
  });
});
