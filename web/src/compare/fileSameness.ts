// Whether a file changed between two versions. STEP files carry their writing time and tool in
// the header, so files with a data section compare from its first line on.

/** `removed`: only the older version has the file; `added`: only the newer. */
export type FileSameness = 'same' | 'changed' | 'removed' | 'added';

export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.byteLength !== b.byteLength) return false;
  for (let i = 0; i < a.byteLength; i++) if (a[i] !== b[i]) return false;
  return true;
}

const LF = 0x0a;
const CR = 0x0d;
const DATA_LINE = [...'DATA;'].map((c) => c.charCodeAt(0));

/** Where the first line that is exactly `DATA;` starts (a carriage return before the line feed allowed), or -1. */
function dataSectionStart(bytes: Uint8Array): number {
  for (let start = 0; start < bytes.length; ) {
    let end = bytes.indexOf(LF, start);
    if (end < 0) end = bytes.length;
    const contentEnd = end > start && bytes[end - 1] === CR ? end - 1 : end;
    if (contentEnd - start === DATA_LINE.length && DATA_LINE.every((code, i) => bytes[start + i] === code)) return start;
    start = end + 1;
  }
  return -1;
}

function sameContent(a: Uint8Array, b: Uint8Array): boolean {
  const fromA = dataSectionStart(a);
  const fromB = dataSectionStart(b);
  if (fromA < 0 || fromB < 0) return sameBytes(a, b);
  return sameBytes(a.subarray(fromA), b.subarray(fromB));
}

/** How the file of the newer version stands to the older one's; undefined when neither has it. */
export function fileSameness(older: Uint8Array | undefined, newer: Uint8Array | undefined): FileSameness | undefined {
  if (older && newer) return sameContent(older, newer) ? 'same' : 'changed';
  if (older) return 'removed';
  if (newer) return 'added';
  return undefined;
}
