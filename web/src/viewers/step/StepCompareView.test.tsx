import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import { translator } from '../../i18n/translator';
import type { StepComparison } from './compareStepModels';
import { StepCompareView, type StepSide } from './StepCompareView';
import type { StepViewerProps } from './StepViewer';

// The model viewer stands in as a marker of what it was given.
vi.mock('./StepViewer', () => ({
  StepViewer: ({ id, data, meshes, faceColors, frame }: StepViewerProps) => (
    <p id={id} data-bytes={data ? new TextDecoder().decode(data) : undefined} data-meshes={meshes?.length} data-colors={faceColors ? JSON.stringify([...faceColors]) : undefined} data-frame={frame ? 'joint' : undefined}>
      model
    </p>
  ),
}));

interface PendingCompare {
  older: Uint8Array;
  newer: Uint8Array;
  signal: AbortSignal;
  resolve: (comparison: StepComparison) => void;
  reject: (error: Error) => void;
}
const compares: PendingCompare[] = [];
vi.mock('./compareStepModels', () => ({
  compareStepModels: (older: Uint8Array, newer: Uint8Array, signal: AbortSignal) =>
    new Promise<StepComparison>((resolve, reject) => compares.push({ older, newer, signal, resolve, reject })),
}));

const side = (text: string, label: string): StepSide => ({ data: new TextEncoder().encode(text), name: 'part.step', label });
const HEADER = (name: string) => `ISO-10303-21;\nHEADER;\nFILE_NAME('${name}');\nENDSEC;\n`;
const OLD = side(`${HEADER('a')}DATA;\n#1=PLATE;\n`, 'Version 1');
const OLD_REWRITTEN = side(`${HEADER('b')}DATA;\n#1=PLATE;\n`, 'Version 2');
const NEW = side(`${HEADER('b')}DATA;\n#1=PLATE_DRILLED;\n`, 'Version 2');

const mesh = (faces: number): StepMesh => ({ name: '', color: null, position: new Float32Array(9), normal: null, index: new Uint32Array(3), faces: Array.from({ length: faces }, () => ({ first: 0, last: 0, color: null })), edges: new Float32Array(0) });
const comparison = (left: string[], right: string[]): StepComparison => ({
  meshes: { left: [mesh(6)], right: [mesh(10)] },
  changed: { left: new Set(left), right: new Set(right) } as StepComparison['changed'],
  numbers: { left: { volume: 18_000, size: [100, 60, 3] }, right: { volume: 16_800, size: [100, 60, 3.125] } },
  frame: { min: [0, 0, 0], max: [100, 60, 3] },
});

beforeEach(async () => {
  compares.length = 0;
  await translator.changeLanguage('en');
});
afterEach(() => vi.restoreAllMocks());

const viewer = (id: string) => document.getElementById(id);
const sideOf = (name: string) => document.querySelector<HTMLElement>(`[data-side="${name}"]`)!;

describe('StepCompareView without a changed model', () => {
  test.each<[string, StepSide | undefined, StepSide | undefined, string, string]>([
    ['the same model, whatever its header says', OLD, OLD_REWRITTEN, 'Unchanged', 'cmp-right'],
    ['a model only the older version has', OLD, undefined, 'Removed', 'cmp-left'],
    ['a model only the newer version has', undefined, NEW, 'Added', 'cmp-right'],
  ])('%s: one viewer on its bytes under the state tag', async (_, left, right, tag, shown) => {
    const { rerender } = render(<StepCompareView left={left} right={right} id="cmp" />);
    expect(screen.getByText(tag).id).toBe('cmp-state');
    expect((await screen.findAllByText('model')).map((element) => element.id)).toEqual([shown]);
    expect(viewer(shown)!.dataset.bytes).toBe(new TextDecoder().decode((shown === 'cmp-left' ? left : right)!.data));
    rerender(<StepCompareView left={left} right={right} id="cmp" untagged />);
    expect(screen.queryByText(tag)).toBeNull();
    expect(compares).toEqual([]);
  });

  test('shows nothing when neither version has a model', () => {
    const { container } = render(<StepCompareView id="cmp" untagged />);
    expect(container.innerHTML).toBe('');
  });
});

describe('StepCompareView of a changed model', () => {
  test('compares while showing that it does, then marks the changed faces in the theme colours on both sides', async () => {
    render(<StepCompareView left={OLD} right={NEW} id="cmp" untagged />);
    expect(screen.getByText('Changed').id).toBe('cmp-state');
    expect(screen.getAllByText('Comparing the two versions…')).toHaveLength(2);
    expect(screen.getByText('Version 1')).toBeTruthy();
    expect(compares).toHaveLength(1);
    expect([compares[0]!.older, compares[0]!.newer]).toEqual([OLD.data, NEW.data]);

    await act(async () => compares[0]!.resolve(comparison(['0:0', '0:1'], ['0:6', '0:7', '0:8', '0:9'])));
    expect(await screen.findAllByText('model')).toHaveLength(2);
    expect(sideOf('left').dataset).toMatchObject({ changedFaces: '2', faces: '6' });
    expect(sideOf('right').dataset).toMatchObject({ changedFaces: '4', faces: '10' });
    // Without a theme to read, the alarm and success colours of the kit.
    expect(JSON.parse(viewer('cmp-left')!.dataset.colors!)).toEqual([['0:0', 0xd72332], ['0:1', 0xd72332]]);
    expect(JSON.parse(viewer('cmp-right')!.dataset.colors!)).toEqual(['0:6', '0:7', '0:8', '0:9'].map((face) => [face, 0x2c8500]));
    expect(sideOf('left').textContent).toContain('Volume about 18 cm³ · 100 × 60 × 3 mm');
    expect(sideOf('right').textContent).toContain('Volume about 16.8 cm³ · 100 × 60 × 3.13 mm');
    expect(screen.queryByText("The shape didn't change")).toBeNull();

    // Coupled, both fit the joint frame of both models; apart, each its own.
    expect([viewer('cmp-left')!.dataset.frame, viewer('cmp-right')!.dataset.frame]).toEqual(['joint', 'joint']);
    act(() => void document.getElementById('cmp-sync')!.dispatchEvent(new CustomEvent('checkedChange', { detail: false, bubbles: true })));
    expect([viewer('cmp-left')!.dataset.frame, viewer('cmp-right')!.dataset.frame]).toEqual([undefined, undefined]);
  });

  test('says so when no face changed', async () => {
    render(<StepCompareView left={OLD} right={NEW} id="cmp" />);
    await act(async () => compares[0]!.resolve(comparison([], [])));
    expect(await screen.findByText("The shape didn't change")).toBeTruthy();
  });

  test('a failed compare says why, shows the newer model, and Retry compares again', async () => {
    render(<StepCompareView left={OLD} right={NEW} id="cmp" />);
    await act(async () => compares[0]!.reject(new Error('The STEP file could not be read.')));
    expect(await screen.findByText('Could not compare: The STEP file could not be read.')).toBeTruthy();
    expect((await screen.findAllByText('model')).map((element) => element.id)).toEqual(['cmp-right']);
    expect(viewer('cmp-right')!.dataset.bytes).toBe(new TextDecoder().decode(NEW.data));

    fireEvent.click(screen.getByText('Retry'));
    expect(compares).toHaveLength(2);
    expect(screen.getAllByText('Comparing the two versions…')).toHaveLength(2);
    await act(async () => compares[1]!.resolve(comparison(['0:0'], [])));
    expect(sideOf('left').dataset.changedFaces).toBe('1');
  });

  test('new inputs and leaving the view abort the compare, and a late answer is dropped', async () => {
    const { rerender, unmount } = render(<StepCompareView left={OLD} right={NEW} id="cmp" />);
    const other = side(`${HEADER('c')}DATA;\n#1=PLATE_BENT;\n`, 'Version 3');
    rerender(<StepCompareView left={OLD} right={other} id="cmp" />);
    expect(compares).toHaveLength(2);
    expect(compares[0]!.signal.aborted).toBe(true);
    await act(async () => compares[0]!.resolve(comparison(['0:0'], ['0:0'])));
    expect(screen.getAllByText('Comparing the two versions…')).toHaveLength(2);
    unmount();
    expect(compares[1]!.signal.aborted).toBe(true);
  });
});
