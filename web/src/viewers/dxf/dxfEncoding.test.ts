import { describe, expect, it } from 'vitest';
import { dxfBytes, text } from '../../../tests/dxfWriter';
import { dxfFontText, sniffDxfEncoding, unescapeDxfUnicode } from './dxfEncoding';

const GBK_ZHONGWEN = new Uint8Array([0xd6, 0xd0, 0xce, 0xc4]); // 中文

function drawing(version: string | undefined, codePage: string | undefined, eol = '\n') {
  const header = {
    ...(version === undefined ? {} : { ACADVER: [1, version] as const }),
    ...(codePage === undefined ? {} : { DWGCODEPAGE: [3, codePage] as const }),
  };
  return dxfBytes({ header, entities: [text('0', [0, 0], 2.5, '{{label}}')] }, { label: GBK_ZHONGWEN }, eol);
}

describe('sniffDxfEncoding', () => {
  it.each([
    ['AC1018', 'ANSI_936', '\n', 'gbk'],
    ['AC1018', 'ansi_936', '\r\n', 'gbk'],
    ['AC1015', 'ANSI_950', '\n', 'big5'],
    ['AC1015', 'ANSI_932', '\n', 'shift_jis'],
    ['AC1015', 'ANSI_1251', '\n', 'windows-1251'],
    ['AC1021', 'ANSI_936', '\n', 'utf-8'],
    ['AC1032', 'ANSI_936', '\r\n', 'utf-8'],
    ['AC1018', 'ANSI_99999', '\n', 'utf-8'],
    ['AC1018', undefined, '\n', 'utf-8'],
    [undefined, 'ANSI_936', '\n', 'gbk'],
  ])('%s with %s (%j) is %s', (version, codePage, eol, expected) => {
    expect(sniffDxfEncoding(drawing(version, codePage, eol))).toBe(expected);
  });

  it('decodes a GBK drawing so that its Chinese text reads back', () => {
    const bytes = drawing('AC1018', 'ANSI_936', '\r\n');
    expect(new TextDecoder(sniffDxfEncoding(bytes)).decode(bytes)).toContain('\r\n1\r\n中文\r\n');
  });

  it('reads a value only two lines after the name, white space allowed', () => {
    const bytes = new TextEncoder().encode('  9\n$ACADVER  \r\n  1 \r\n  AC1024 \n  9\n$DWGCODEPAGE\n3\n\nANSI_936\n');
    expect(sniffDxfEncoding(bytes)).toBe('utf-8');
    const noValue = new TextEncoder().encode('9\n$ACADVER\n1\nAC1018\n9\n$DWGCODEPAGE\n3\n\nANSI_936\n');
    expect(sniffDxfEncoding(noValue)).toBe('utf-8');
  });
});

describe('unescapeDxfUnicode', () => {
  it.each([
    ['\\U+4E2D', '中'],
    ['\\U+4e2d\\U+6587', '中文'],
    ['\\U+1F600 x', '😀 x'],
    ['\\U+4E2D0', String.fromCodePoint(0x4e2d0)],
    ['\\U+4E2', '\\U+4E2'],
    ['\\u+4E2D', '\\u+4E2D'],
  ])('%s becomes %s', (input, expected) => {
    expect(unescapeDxfUnicode(input)).toBe(expected);
  });
});

describe('dxfFontText', () => {
  it('holds both readings of an escape with five digits', () => {
    const chosen = dxfFontText('\\U+4E2D0');
    expect(chosen).toContain(String.fromCodePoint(0x4e2d0));
    expect(chosen).toContain('中0');
  });
});
