import { latin1Text } from './latin1';

const CODE_PAGES: Readonly<Record<string, string>> = {
  ANSI_936: 'gbk',
  ANSI_950: 'big5',
  ANSI_932: 'shift_jis',
  ANSI_949: 'euc-kr',
  ANSI_874: 'windows-874',
  ...Object.fromEntries(
    [1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258].map((n) => [`ANSI_${n}`, `windows-${n}`]),
  ),
};

const HEADER_BYTES = 65_536;
const EOL = '(?:\\r\\n|\\r|\\n)';

/** A header variable's value: the line after the group code line that follows `$name`. */
function headerValue(head: string, name: string): string | undefined {
  const match = new RegExp(`\\$${name}[ \\t]*${EOL}[ \\t]*\\d+[ \\t]*${EOL}([^\\r\\n]*)`).exec(head);
  return match?.[1]?.trim();
}

/** The text decoder's label for a DXF file: UTF-8 from AutoCAD 2007 files on, else by code page. */
export function sniffDxfEncoding(bytes: Uint8Array): string {
  const head = latin1Text(bytes.subarray(0, HEADER_BYTES));
  const version = headerValue(head, 'ACADVER');
  if (version !== undefined && version >= 'AC1021') return 'utf-8';
  const codePage = headerValue(head, 'DWGCODEPAGE')?.toUpperCase();
  return (codePage !== undefined && CODE_PAGES[codePage]) || 'utf-8';
}

const escapeOf = (digits: string) => new RegExp(`\\\\U\\+([0-9A-Fa-f]{${digits}})`, 'g');
const decode = (_: string, hex: string) => String.fromCodePoint(Number.parseInt(hex, 16));

/** Replaces each `\U+` escape of 4 or 5 hexadecimal digits, taken greedily, by its character. */
export function unescapeDxfUnicode(text: string): string {
  return text.replace(escapeOf('4,5'), decode);
}

/**
 * The text to choose fonts by. The renderer reads `\U+` with exactly four digits, so a fifth
 * digit is drawn as a character of its own; both readings are given so that no font is missed.
 */
export function dxfFontText(text: string): string {
  return `${unescapeDxfUnicode(text)}\n${text.replace(escapeOf('4'), decode)}`;
}
