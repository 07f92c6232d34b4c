import { latin1Bytes, latin1Text } from './latin1';

/** An entity of the ENTITIES section: its lines [start, end) and what makes it equal to another. */
export interface DxfEntity {
  start: number;
  end: number;
  key: string;
}

export interface DxfSplit {
  lines: string[];
  eol: string;
  entities: DxfEntity[];
}

/** Entities of each side that found no equal entity on the other. */
export interface DxfEntityDiff {
  left: number[];
  right: number[];
}

export interface DxfFlatSide {
  data: Uint8Array;
  changed: number;
}

export interface DxfFlatDiff {
  left: DxfFlatSide;
  right: DxfFlatSide;
  /** The two files differ, but no entity does. */
  linesUnchanged: boolean;
}

/** True colours (0xRRGGBB) of a compare. */
export interface DxfDiffPalette {
  red: number;
  green: number;
  cut: number;
  bend: number;
}

export const DXF_DIFF_PALETTES: Readonly<Record<'dark' | 'light', DxfDiffPalette>> = {
  dark: { red: 0xff7694, green: 0x44cc00, cut: 0x638b9c, bend: 0x506d79 },
  light: { red: 0xb41d2a, green: 0x186000, cut: 0x6a6a6a, bend: 0x949494 },
};

const BEND_LAYERS = new Set(['BEND_UP', 'BEND_DOWN']);
const FULL_TURN = 360_000_000;

const codeOf = (line: string) => Number.parseInt(line.trim(), 10);

/** Coordinates and angles to a millionth, angles within one turn; the text as it stands. */
function normalise(code: number, value: string): string {
  if (code === 1) return value;
  const trimmed = value.trim();
  if (code < 10 || code > 59 || trimmed === '') return trimmed;
  const number = Number(trimmed);
  if (!Number.isFinite(number)) return trimmed;
  let micro = Math.round(number * 1_000_000);
  if (code >= 50 && code <= 58) micro = ((micro % FULL_TURN) + FULL_TURN) % FULL_TURN;
  return String(micro === 0 ? 0 : micro);
}

export function splitDxfEntities(text: string): DxfSplit {
  const lines = text.split(/\r\n|\r|\n/);
  const eol = text.includes('\r\n') ? '\r\n' : '\n';
  const entities: DxfEntity[] = [];
  let section: string | undefined;
  let nameExpected = false;
  let open: { start: number; key: string[] } | undefined;
  const close = (end: number) => {
    if (open) entities.push({ start: open.start, end, key: open.key.join('\n') });
    open = undefined;
  };

  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = codeOf(lines[i]!);
    const value = lines[i + 1]!;
    if (code === 0) {
      const type = value.trim();
      if (section === 'ENTITIES') close(i);
      if (type === 'SECTION') {
        section = undefined;
        nameExpected = true;
      } else if (type === 'ENDSEC' || type === 'EOF') {
        section = undefined;
        nameExpected = false;
      } else if (section === 'ENTITIES') {
        open = { start: i, key: [type] };
      }
    } else if (nameExpected && code === 2) {
      section = value.trim();
      nameExpected = false;
    } else if (open) {
      open.key.push(String(code), normalise(code, value));
    }
  }
  close(lines.length & ~1);
  return { lines, eol, entities };
}

/** Pairs equal entities off as a multiset; what is left over on either side changed. */
export function diffDxfEntities(older: string, newer: string): DxfEntityDiff {
  const before = splitDxfEntities(older).entities;
  const after = splitDxfEntities(newer).entities;
  const byKey = new Map<string, number[]>();
  after.forEach((entity, index) => {
    const list = byKey.get(entity.key);
    if (list) list.push(index);
    else byKey.set(entity.key, [index]);
  });
  const taken = new Set<number>();
  const left: number[] = [];
  before.forEach((entity, index) => {
    const partner = byKey.get(entity.key)?.shift();
    if (partner === undefined) left.push(index);
    else taken.add(partner);
  });
  const right = after.map((_, index) => index).filter((index) => !taken.has(index));
  return { left, right };
}

/** Gives every entity one true colour: changed ones red (older side) or green (newer side). */
export function recolourDxf(
  text: string,
  changed: readonly number[],
  side: 'left' | 'right',
  palette: DxfDiffPalette,
): string {
  const { lines, eol, entities } = splitDxfEntities(text);
  if (entities.length === 0) return text;
  const marked = new Set(changed);
  // Backwards, so that the lines inserted into one entity leave the earlier ones where they are.
  for (let index = entities.length - 1; index >= 0; index--) {
    const { start, end } = entities[index]!;
    let insertAfter = start + 1;
    let layer = '';
    const colourLines: number[] = [];
    for (let i = start + 2; i + 1 < end; i += 2) {
      const code = codeOf(lines[i]!);
      if (code === 8) {
        insertAfter = i + 1;
        layer = lines[i + 1]!.trim();
      } else if (code === 62 || code === 420) {
        colourLines.push(i);
      }
    }
    const colour = marked.has(index)
      ? side === 'left' ? palette.red : palette.green
      : BEND_LAYERS.has(layer) ? palette.bend : palette.cut;
    if (colourLines.length === 0) {
      lines.splice(insertAfter + 1, 0, '420', String(colour));
    } else {
      for (const i of colourLines) {
        lines[i] = '420';
        lines[i + 1] = String(colour);
      }
    }
  }
  return lines.join(eol);
}

/**
 * Compares two flat patterns entity by entity and recolours both. The bytes are read one
 * character per byte, so a drawing in any encoding comes back byte for byte where it is unchanged.
 */
export function diffFlatDxf(older: Uint8Array, newer: Uint8Array, palette: DxfDiffPalette): DxfFlatDiff {
  const olderText = latin1Text(older);
  const newerText = latin1Text(newer);
  const { left, right } = diffDxfEntities(olderText, newerText);
  return {
    left: { data: latin1Bytes(recolourDxf(olderText, left, 'left', palette)), changed: left.length },
    right: { data: latin1Bytes(recolourDxf(newerText, right, 'right', palette)), changed: right.length },
    linesUnchanged: olderText !== newerText && left.length === 0 && right.length === 0,
  };
}
