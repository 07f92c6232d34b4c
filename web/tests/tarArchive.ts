// Writes small tar archives for tests: regular files, and GNU sparse files whose size (the
// holes included) is far larger than the bytes they carry.

export type TarEntry =
  | { path: string; data: Uint8Array }
  /** A sparse file of `size` bytes: zeros, except `data` at `offset`. */
  | { path: string; size: number | bigint; offset: number; data: Uint8Array };

const BLOCK = 512;

export function tarArchive(entries: TarEntry[]): Uint8Array {
  const blocks: Uint8Array[] = [];
  for (const entry of entries) {
    blocks.push(header(entry));
    blocks.push(padded(entry.data));
  }
  blocks.push(new Uint8Array(2 * BLOCK));
  const archive = new Uint8Array(blocks.reduce((sum, block) => sum + block.length, 0));
  let at = 0;
  for (const block of blocks) {
    archive.set(block, at);
    at += block.length;
  }
  return archive;
}

function header(entry: TarEntry): Uint8Array {
  const block = new Uint8Array(BLOCK);
  const put = (at: number, text: string) => block.set(new TextEncoder().encode(text), at);
  put(0, entry.path);
  put(100, '0000644\0');
  put(108, '0000000\0');
  put(116, '0000000\0');
  putNumber(block, 124, 12, entry.data.length);
  putNumber(block, 136, 12, 0);
  put(257, 'ustar  \0');
  if ('size' in entry) {
    put(156, 'S');
    // The old GNU sparse map: up to four (offset, length) pairs, then the file's whole size.
    putNumber(block, 386, 12, entry.offset);
    putNumber(block, 398, 12, entry.data.length);
    putNumber(block, 483, 12, entry.size);
  } else {
    put(156, '0');
  }
  put(148, '        ');
  const sum = block.reduce((total, byte) => total + byte, 0);
  put(148, `${sum.toString(8).padStart(6, '0')}\0 `);
  return block;
}

/** Octal where it fits the field, else the GNU base-256 form (a leading 0x80, then big-endian). */
function putNumber(block: Uint8Array, at: number, width: number, value: number | bigint): void {
  const octal = value.toString(8);
  if (octal.length < width) {
    block.set(new TextEncoder().encode(`${octal.padStart(width - 1, '0')}\0`), at);
    return;
  }
  let rest = BigInt(value);
  for (let i = width - 1; i > 0; i--) {
    block[at + i] = Number(rest & 0xffn);
    rest >>= 8n;
  }
  block[at] = 0x80;
}

function padded(data: Uint8Array): Uint8Array {
  const out = new Uint8Array(Math.ceil(data.length / BLOCK) * BLOCK);
  out.set(data);
  return out;
}
