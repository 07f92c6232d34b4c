import { latin1Bytes, latin1Text } from './latin1';

/** An entity of the ENTITIES section: its lines [start, end) and what makes it equal to another. */
export interface DxfEntity {
  start: number;
  end: number;
  key: string;
  /** The block definition it draws (an INSERT's, a dimension's), by name. */
  block?: string;
}

export interface DxfSplit {
  lines: string[];
  eol: string;
  entities: DxfEntity[];
  /** The BLOCKS section's definitions by name: what makes each equal to another, its inserts unresolved. */
  blocks: Map<string, DxfBlock>;
}

export interface DxfBlock {
  key: string;
  entities: { key: string; block?: string }[];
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
/** Entities whose group 2 names the block definition they draw. */
const BLOCK_DRAWERS = new Set(['INSERT', 'DIMENSION', 'ACAD_TABLE']);

const codeOf = (line: string) => Number.parseInt(line.trim(), 10);

/**
 * Handles and references to other objects by handle: a drawing saved again, or regenerated,
 * numbers them anew without a line of it changing, so they never decide whether an entity did.
 */
const isHandle = (code: number) =>
  code === 5 || code === 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code === 480 || code === 481 || code === 1005;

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

interface Open {
  start: number;
  key: string[];
  block?: string;
  /** Inside a 102 group (`{NAME` … `}`): application data of references, left out of the key. */
  inGroup: boolean;
}

export function splitDxfEntities(text: string): DxfSplit {
  const lines = text.split(/\r\n|\r|\n/);
  const eol = text.includes('\r\n') ? '\r\n' : '\n';
  const entities: DxfEntity[] = [];
  const blocks = new Map<string, DxfBlock>();
  let section: string | undefined;
  let nameExpected = false;
  let open: Open | undefined;
  // In BLOCKS: the definition being read (its own pairs in `head`), and its entities.
  let definition: { name?: string; head: Open; entities: { key: string; block?: string }[] } | undefined;
  const close = (end: number) => {
    if (open && section === 'ENTITIES') entities.push({ start: open.start, end, key: open.key.join('\n'), ...(open.block !== undefined && { block: open.block }) });
    else if (open && definition && open !== definition.head) definition.entities.push({ key: open.key.join('\n'), ...(open.block !== undefined && { block: open.block }) });
    open = undefined;
  };

  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = codeOf(lines[i]!);
    const value = lines[i + 1]!;
    if (code === 0) {
      const type = value.trim();
      close(i);
      if (type === 'SECTION') {
        section = undefined;
        nameExpected = true;
        definition = undefined;
      } else if (type === 'ENDSEC' || type === 'EOF') {
        section = undefined;
        nameExpected = false;
        definition = undefined;
      } else if (section === 'ENTITIES') {
        open = { start: i, key: [type], inGroup: false };
      } else if (section === 'BLOCKS' && type === 'BLOCK') {
        definition = { head: { start: i, key: [], inGroup: false }, entities: [] };
        open = definition.head;
      } else if (section === 'BLOCKS' && type === 'ENDBLK') {
        if (definition?.name !== undefined && !blocks.has(definition.name)) {
          blocks.set(definition.name, { key: definition.head.key.join('\n'), entities: definition.entities });
        }
        definition = undefined;
      } else if (section === 'BLOCKS' && definition) {
        open = { start: i, key: [type], inGroup: false };
      }
    } else if (nameExpected && code === 2) {
      section = value.trim();
      nameExpected = false;
    } else if (open) {
      if (code === 102) open.inGroup = value.trim().startsWith('{');
      else if (open.inGroup || isHandle(code)) continue;
      else if (definition && open === definition.head && (code === 2 || code === 3)) definition.name ??= value.trim();
      else if (code === 2 && BLOCK_DRAWERS.has(open.key[0]!)) open.block = value.trim();
      else open.key.push(String(code), normalise(code, value));
    }
  }
  close(lines.length & ~1);
  return { lines, eol, entities, blocks };
}

/**
 * What a block definition draws, with the blocks it inserts resolved in turn. Anonymous blocks
 * (names beginning with "*", made for dimensions and the like) are numbered anew whenever a
 * drawing is saved again, so what they draw stands for them, never their name.
 */
function blockKeys(blocks: ReadonlyMap<string, DxfBlock>, ids: Map<string, number>) {
  const done = new Map<string, string>();
  const resolving = new Set<string>();
  const drawn = (name: string | undefined): string => {
    if (name === undefined) return '';
    const named = name.startsWith('*') ? '' : name;
    const block = blocks.get(name);
    if (!block) return `\n2\n${named}`;
    let content = done.get(name);
    if (content === undefined) {
      if (resolving.has(name)) return `\n2\n${named}`;
      resolving.add(name);
      const parts = block.entities.map((entity) => entity.key + drawn(entity.block)).sort();
      resolving.delete(name);
      // Each distinct definition is known by a number shared by both drawings, so that an entity's
      // key stays short however large the block it draws.
      const full = `${block.key}\n{\n${parts.join('\n,\n')}\n}`;
      if (!ids.has(full)) ids.set(full, ids.size);
      content = `#${ids.get(full)!}`;
      done.set(name, content);
    }
    return `\n2\n${named}\n${content}`;
  };
  return drawn;
}

/** An entity's key with the definition of the block it draws, so that an insert of a changed block changed. */
function comparedKeys(split: DxfSplit, ids: Map<string, number>): string[] {
  const drawn = blockKeys(split.blocks, ids);
  return split.entities.map((entity) => entity.key + drawn(entity.block));
}

/** Pairs equal entities off as a multiset; what is left over on either side changed. */
export function diffDxfEntities(older: string, newer: string): DxfEntityDiff {
  const ids = new Map<string, number>();
  const before = comparedKeys(splitDxfEntities(older), ids);
  const after = comparedKeys(splitDxfEntities(newer), ids);
  const byKey = new Map<string, number[]>();
  after.forEach((key, index) => {
    const list = byKey.get(key);
    if (list) list.push(index);
    else byKey.set(key, [index]);
  });
  const taken = new Set<number>();
  const left: number[] = [];
  before.forEach((key, index) => {
    const partner = byKey.get(key)?.shift();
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
