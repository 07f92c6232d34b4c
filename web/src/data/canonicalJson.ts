// The one JSON text form whose length the revision request is held to: ", " and ": " between
// items, members in insertion order, every character but the JSON escapes written as it is, and
// numbers in plain decimals (never an exponent), so that the byte count is the same wherever
// it is computed.

/** The JSON text of `value`, on one line. Values JSON cannot carry are written as null. */
export function canonicalJson(value: unknown): string {
  if (value === undefined || value === null) return 'null';
  switch (typeof value) {
    case 'boolean':
      return value ? 'true' : 'false';
    case 'number':
      return Number.isFinite(value) ? plainNumber(value) : 'null';
    case 'string':
      return jsonString(value);
    case 'object':
      return Array.isArray(value) ? jsonArray(value) : jsonObject(value as Record<string, unknown>);
    default:
      return 'null';
  }
}

/** The length in UTF-8 bytes of `canonicalJson(value)`. */
export function canonicalJsonBytes(value: unknown): number {
  return utf8.encode(canonicalJson(value)).length;
}

const utf8 = new TextEncoder();

function jsonArray(items: readonly unknown[]): string {
  // Array.from visits holes too, which map to null like absent elements.
  return `[${Array.from(items, canonicalJson).join(', ')}]`;
}

function jsonObject(object: Record<string, unknown>): string {
  const members: string[] = [];
  for (const key of Object.keys(object)) {
    const member = object[key];
    if (member !== undefined) members.push(`${jsonString(key)}: ${canonicalJson(member)}`);
  }
  return `{${members.join(', ')}}`;
}

const SHORT_ESCAPES: Readonly<Record<string, string>> = {
  '"': '\\"',
  '\\': '\\\\',
  '\b': '\\b',
  '\f': '\\f',
  '\n': '\\n',
  '\r': '\\r',
  '\t': '\\t',
};

function jsonString(text: string): string {
  const escaped = text.replace(/["\\\u0000-\u001f]/g, (c) => SHORT_ESCAPES[c] ?? `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  return `"${escaped}"`;
}

/**
 * The shortest text that reads back as the same double, written out in plain decimals where
 * the usual form has an exponent (at or above 1e21, below 1e-6): 1e21 → "1" and 21 zeros,
 * 1.5e-7 → "0.00000015". A finite number is expected.
 */
export function plainNumber(value: number): string {
  const usual = String(value);
  const exponent = /^(-?)(\d+)(?:\.(\d+))?e([+-]\d+)$/.exec(usual);
  if (!exponent) return usual;
  const [, sign = '', whole = '', fraction = '', power = '0'] = exponent;
  const digits = whole + fraction;
  // Where the decimal point falls within `digits` once shifted by the exponent.
  const point = whole.length + Number(power);
  let integer: string;
  let decimals: string;
  if (point <= 0) {
    integer = '0';
    decimals = '0'.repeat(-point) + digits;
  } else if (point >= digits.length) {
    integer = digits + '0'.repeat(point - digits.length);
    decimals = '';
  } else {
    integer = digits.slice(0, point);
    decimals = digits.slice(point);
  }
  integer = integer.replace(/^0+(?=\d)/, '');
  decimals = decimals.replace(/0+$/, '');
  return `${sign}${integer}${decimals ? `.${decimals}` : ''}`;
}
