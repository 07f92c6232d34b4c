import { describe, expect, it } from 'vitest';
import { arc, circle, type DxfDrawing, type DxfPair, dxfBytes, dxfText, insert, line, solid, text } from '../../../tests/dxfWriter';
import { DXF_DIFF_PALETTES, diffDxfEntities, diffFlatDxf, recolourDxf, splitDxfEntities } from './dxfCompare';

const palette = DXF_DIFF_PALETTES.dark;
const layers = [{ name: 'CUT' }, { name: 'BEND_UP' }];
const plate: DxfPair[][] = [
  line('CUT', [0, 0], [100, 0]),
  line('CUT', [100, 0], [100, 50]),
  circle('CUT', [20, 25], 5),
  arc('CUT', [50, 50], 10, 270, 90),
  line('BEND_UP', [40, 0], [40, 50]),
  text('CUT', [5, 5], 2.5, ' Part 1 '),
  solid('CUT', [[0, 0], [1, 0], [0, 1], [1, 1]]),
];
const drawing = (entities: DxfPair[][], eol = '\n') => dxfText({ header: { ACADVER: [1, 'AC1018'] }, layers, entities }, eol);
const replaced = (at: number, entity: DxfPair[]) => plate.map((e, i) => (i === at ? entity : e));

describe('splitDxfEntities', () => {
  it('finds the entities of the ENTITIES section only, with the lines each spans', () => {
    for (const eol of ['\n', '\r\n']) {
      const split = splitDxfEntities(drawing(plate, eol));
      expect(split.eol).toBe(eol);
      expect(split.entities.map((e) => split.lines[e.start + 1])).toEqual(['LINE', 'LINE', 'CIRCLE', 'ARC', 'LINE', 'TEXT', 'SOLID']);
      const last = split.entities[6];
      expect(split.lines.slice(last.end, last.end + 2)).toEqual(['0', 'ENDSEC']);
      expect(split.entities[1].start).toBe(split.entities[0].end);
    }
  });

  it('ends an entity left open at the end of the file on an even line', () => {
    const split = splitDxfEntities('0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCUT\n10');
    expect(split.entities).toEqual([{ start: 4, end: 8, key: 'LINE\n8\nCUT' }]);
  });

  it('has no entities in a text that is not DXF', () => {
    expect(splitDxfEntities('hello\nworld\n').entities).toEqual([]);
  });
});

describe('diffDxfEntities', () => {
  it.each([
    ['the same drawing', plate, [], []],
    ['reordered entities', [...plate].reverse(), [], []],
    ['a centre moved by 4e-7', replaced(2, circle('CUT', [20.0000004, 25], 5)), [], []],
    ['a centre moved by 1e-6', replaced(2, circle('CUT', [20.000001, 25], 5)), [2], [2]],
    ['an arc from -90 instead of 270, to 450 instead of 90', replaced(3, arc('CUT', [50, 50], 10, -90, 450)), [], []],
    ['coordinates written with spaces and trailing zeros', replaced(0, line('CUT', [0, 0], [100, 0]).map(([c, v]): DxfPair => [c, ` ${v}${typeof v === 'number' ? '.000' : ''} `])), [], []],
    ['a text with other white space', replaced(5, text('CUT', [5, 5], 2.5, 'Part 1')), [5], [5]],
    ['an entity removed', plate.filter((_, i) => i !== 1), [1], []],
    ['an entity added at the front', [circle('CUT', [70, 25], 3), ...plate], [], [0]],
  ])('%s', (_, newer, left, right) => {
    expect(diffDxfEntities(drawing(plate), drawing(newer, '\r\n'))).toEqual({ left, right });
  });

  it('leaves handles and references to other objects out: a drawing numbered anew shows only the line added', () => {
    // A drawing saved again numbers its handles anew; its owner and reactor references follow.
    const saved = (entities: DxfPair[][], first: number) =>
      entities.map((entity, i): DxfPair[] => {
        const handle = (first + i).toString(16).toUpperCase();
        const refs: DxfPair[] = [[5, handle], [102, '{ACAD_REACTORS'], [330, (first + 900).toString(16)], [102, '}'], [330, '1F'], [360, handle + '0'], [100, 'AcDbEntity']];
        return [entity[0]!, ...refs, ...entity.slice(1)];
      });
    const older = drawing(saved(plate, 0x20));
    const newer = drawing(saved([...plate, line('CUT', [0, 50], [100, 50])], 0x4a0));
    expect(diffDxfEntities(older, newer)).toEqual({ left: [], right: [7] });
  });

  describe('block definitions', () => {
    type Blocks = NonNullable<DxfDrawing['blocks']>;
    const bracket = [line('CUT', [0, 0], [10, 0]), circle('CUT', [5, 5], 2)];
    const mark = [line('CUT', [0, 0], [0, 4])];
    const withBlocks = (blocks: Blocks, entities: DxfPair[][]) => dxfText({ layers, blocks, entities });
    const placed = (anonymous: string) => [plate[0]!, insert('CUT', 'BRACKET', [20, 20]), insert('CUT', anonymous, [60, 20])];
    const nested: Blocks = [{ name: 'BRACKET', entities: [...bracket, insert('CUT', '*U3', [0, 0])] }, { name: '*U3', entities: mark }];
    const plain: Blocks = [{ name: 'BRACKET', pairs: [[5, '2F']], entities: bracket }, { name: '*U3', entities: mark }];
    it.each<[string, Blocks, Blocks, string, number[]]>([
      ['the same blocks, their handles and anonymous names numbered anew', plain, [{ name: 'BRACKET', pairs: [[5, '1A']], entities: bracket }, { name: '*U7', entities: mark }], '*U7', []],
      ['a circle moved inside an inserted block', plain, [{ name: 'BRACKET', entities: [bracket[0]!, circle('CUT', [5, 6], 2)] }, plain[1]!], '*U3', [1]],
      ['a line added to a block that another block inserts', nested, [nested[0]!, { name: '*U3', entities: [...mark, line('CUT', [1, 0], [1, 4])] }], '*U3', [1, 2]],
    ])('%s', (_, older, newer, anonymous, changed) => {
      expect(diffDxfEntities(withBlocks(older, placed('*U3')), withBlocks(newer, placed(anonymous)))).toEqual({ left: changed, right: changed });
    });

    it('a changed block is not "the lines didn\'t change"', () => {
      const older = new TextEncoder().encode(withBlocks([{ name: 'BRACKET', entities: bracket }], [insert('CUT', 'BRACKET', [0, 0])]));
      const newer = new TextEncoder().encode(withBlocks([{ name: 'BRACKET', entities: [bracket[0]!] }], [insert('CUT', 'BRACKET', [0, 0])]));
      expect(diffFlatDxf(older, newer, palette)).toMatchObject({ left: { changed: 1 }, right: { changed: 1 }, linesUnchanged: false });
    });
  });

  it('pairs duplicates off one by one', () => {
    const twice = drawing([plate[0], plate[0], plate[2]]);
    const thrice = drawing([plate[2], plate[0], plate[0], plate[0]]);
    expect(diffDxfEntities(twice, thrice)).toEqual({ left: [], right: [3] });
    expect(diffDxfEntities(thrice, twice)).toEqual({ left: [3], right: [] });
  });
});

describe('recolourDxf', () => {
  const colourOf = (out: string, index: number) => {
    const { lines, entities } = splitDxfEntities(out);
    const { start, end } = entities[index];
    const body = lines.slice(start, end);
    return body.flatMap((l, i) => (i % 2 === 0 && ['62', '420'].includes(l.trim()) ? [`${l}=${body[i + 1]}`] : []));
  };

  it('gives each entity one true colour: changed red or green, bend lines and cuts their own', () => {
    const source = drawing([line('CUT', [0, 0], [1, 0], [[62, 3]]), line('BEND_UP', [0, 0], [0, 1]), line('BEND_DOWN', [1, 0], [1, 1], [[62, 1], [420, 255]]), circle('CUT', [0, 0], 1)], '\r\n');
    const left = recolourDxf(source, [1], 'left', palette);
    expect([0, 1, 2, 3].map((i) => colourOf(left, i))).toEqual([
      [`420=${0x638b9c}`],
      [`420=${0xff7694}`],
      [`420=${0x506d79}`, `420=${0x506d79}`],
      [`420=${0x638b9c}`],
    ]);
    expect(colourOf(recolourDxf(source, [1], 'right', palette), 1)).toEqual([`420=${0x44cc00}`]);
    expect(left.split('\r\n').length).toBe(source.split('\r\n').length + 4);
    expect(left.includes('\r\n') && !/[^\r]\n/.test(left)).toBe(true);
  });

  it('puts a new colour right after the layer, or after the type when there is no layer', () => {
    const source = drawing([line('CUT', [0, 0], [1, 0]), [[0, 'POINT'], [10, 1], [20, 2]]]);
    const { lines, entities } = splitDxfEntities(recolourDxf(source, [], 'left', palette));
    expect(lines.slice(entities[0].start, entities[0].start + 6)).toEqual(['0', 'LINE', '8', 'CUT', '420', `${0x638b9c}`]);
    expect(lines.slice(entities[1].start, entities[1].start + 4)).toEqual(['0', 'POINT', '420', `${0x638b9c}`]);
  });

  it('returns a text without entities unchanged', () => {
    expect(recolourDxf('0\nEOF\n', [0], 'left', palette)).toBe('0\nEOF\n');
  });
});

describe('diffFlatDxf', () => {
  it('marks moved entities on both sides and keeps GBK text byte for byte', () => {
    const gbk = { label: new Uint8Array([0xd6, 0xd0, 0xce, 0xc4]) };
    const older = dxfBytes({ layers, entities: [...plate, text('CUT', [0, 9], 2, '{{label}}')] }, gbk, '\r\n');
    const newer = dxfBytes({ layers, entities: [...replaced(2, circle('CUT', [20.000001, 25], 5)), text('CUT', [0, 9], 2, '{{label}}')] }, gbk, '\r\n');
    const diff = diffFlatDxf(older, newer, palette);
    expect([diff.left.changed, diff.right.changed, diff.linesUnchanged]).toEqual([1, 1, false]);
    const [left, right] = [diff.left.data, diff.right.data].map((side) => new TextDecoder('gbk').decode(side));
    for (const side of [left, right]) expect(side).toContain('\r\n1\r\n中文\r\n');
    expect(left).toContain(`CIRCLE\r\n8\r\nCUT\r\n420\r\n${0xff7694}\r\n10\r\n20\r\n`);
    expect(right).toContain(`CIRCLE\r\n8\r\nCUT\r\n420\r\n${0x44cc00}\r\n10\r\n20.000001\r\n`);
  });

  it('says the lines did not change when only the order did', () => {
    const older = new TextEncoder().encode(drawing(plate));
    const newer = new TextEncoder().encode(drawing([...plate].reverse()));
    expect(diffFlatDxf(older, newer, palette)).toMatchObject({ left: { changed: 0 }, right: { changed: 0 }, linesUnchanged: true });
    expect(diffFlatDxf(older, older, palette).linesUnchanged).toBe(false);
  });

  it('returns files that are not DXF byte for byte, whatever bytes they hold', () => {
    const all = Uint8Array.from({ length: 256 * 300 }, (_, i) => i % 256);
    const other = all.slice().reverse();
    const diff = diffFlatDxf(all, other, palette);
    expect(diff.left.data).toEqual(all);
    expect(diff.right.data).toEqual(other);
    expect(diff.linesUnchanged).toBe(true);
  });
});
