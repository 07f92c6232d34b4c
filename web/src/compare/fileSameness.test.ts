import { describe, expect, it } from 'vitest';
import { fileSameness, type FileSameness } from './fileSameness';

const bytes = (text: string) => new TextEncoder().encode(text);
const HEADER_A = "ISO-10303-21;\nHEADER;\nFILE_NAME('a.stp','2026-01-01');\nENDSEC;\n";
const HEADER_B = "ISO-10303-21;\r\nHEADER;\r\nFILE_NAME('b.stp','2026-02-02','someone');\r\nENDSEC;\r\n";
const DATA = "DATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";

describe('fileSameness', () => {
  it.each<[string, string | undefined, string | undefined, FileSameness | undefined]>([
    ['equal files', HEADER_A + DATA, HEADER_A + DATA, 'same'],
    ['files that differ only before the DATA; line', HEADER_A + DATA, HEADER_B + DATA, 'same'],
    ['a DATA; line ending in CR LF', HEADER_A + DATA.replaceAll('\n', '\r\n'), HEADER_B + DATA.replaceAll('\n', '\r\n'), 'same'],
    ['the same data with other line ends', HEADER_A + DATA, HEADER_A + DATA.replaceAll('\n', '\r\n'), 'changed'],
    ['a DATA; line that is the last, without a line feed', 'one\nDATA;', 'two\nDATA;', 'same'],
    ['other data', HEADER_A + DATA, HEADER_A + DATA.replace('0.,0.,0.', '0.,0.,1.'), 'changed'],
    // Not a DATA; line, so the whole files are compared, headers and all.
    ['an indented DATA; line', HEADER_A + ' ' + DATA, HEADER_B + ' ' + DATA, 'changed'],
    ['DATA; inside a longer line', "x DATA;\n" + DATA.slice(6), "y DATA;\n" + DATA.slice(6), 'changed'],
    ['equal files without a DATA; line', 'plain text', 'plain text', 'same'],
    ['unequal files without one', 'plain text', 'plain text!', 'changed'],
    ['two empty files', '', '', 'same'],
    ['only the older', DATA, undefined, 'removed'],
    ['only the newer', undefined, DATA, 'added'],
    ['neither', undefined, undefined, undefined],
  ])('%s', (_, older, newer, expected) => {
    expect(fileSameness(older === undefined ? undefined : bytes(older), newer === undefined ? undefined : bytes(newer))).toBe(expected);
  });
});
