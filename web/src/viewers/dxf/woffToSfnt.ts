import { unzlibSync } from 'fflate';

const WOFF_HEADER = 44;
const WOFF_ENTRY = 20;
const SFNT_HEADER = 12;
const SFNT_RECORD = 16;

interface Table {
  tag: number;
  checksum: number;
  data: Uint8Array;
}

function readTables(woff: Uint8Array, view: DataView, count: number): Table[] {
  const tables: Table[] = [];
  for (let i = 0; i < count; i++) {
    const at = WOFF_HEADER + i * WOFF_ENTRY;
    const offset = view.getUint32(at + 4);
    const stored = view.getUint32(at + 8);
    const length = view.getUint32(at + 12);
    const bytes = woff.subarray(offset, offset + stored);
    tables.push({
      tag: view.getUint32(at),
      checksum: view.getUint32(at + 16),
      data: stored < length ? unzlibSync(bytes) : bytes,
    });
  }
  return tables;
}

const padded = (n: number) => (n + 3) & ~3;

/** A WOFF 1.0 font rewritten as the OpenType font it wraps; any other input comes back as it is. */
export function woffToSfnt(bytes: Uint8Array): Uint8Array {
  if (bytes.length < WOFF_HEADER) return bytes;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.getUint32(0) !== 0x774f4646) return bytes; // "wOFF"
  const count = view.getUint16(12);
  const tables = readTables(bytes, view, count);

  let size = SFNT_HEADER + count * SFNT_RECORD;
  for (const table of tables) size = padded(size) + table.data.length;
  const out = new Uint8Array(padded(size));
  const sfnt = new DataView(out.buffer);
  const log2 = count > 0 ? Math.floor(Math.log2(count)) : 0;
  const searchRange = count > 0 ? 2 ** log2 * 16 : 0;
  sfnt.setUint32(0, view.getUint32(4));
  sfnt.setUint16(4, count);
  sfnt.setUint16(6, searchRange);
  sfnt.setUint16(8, log2);
  sfnt.setUint16(10, count * 16 - searchRange);

  let offset = SFNT_HEADER + count * SFNT_RECORD;
  tables.forEach((table, i) => {
    offset = padded(offset);
    const at = SFNT_HEADER + i * SFNT_RECORD;
    sfnt.setUint32(at, table.tag);
    sfnt.setUint32(at + 4, table.checksum);
    sfnt.setUint32(at + 8, offset);
    sfnt.setUint32(at + 12, table.data.length);
    out.set(table.data, offset);
    offset += table.data.length;
  });
  return out.subarray(0, offset);
}
