// Which sides of a drawing compare are coupled: only two of the same kind, drawings with drawings
// and images with images, since their views are in different units.
import { render } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import { translator } from '../../i18n/translator';
import { DrawingCompareView, type DrawingSide } from './DrawingCompareView';

// The viewers stand in as markers that say whether they were given a coupling, and which.
const { links, shown, marker } = vi.hoisted(() => {
  const links = new Map<string, unknown>();
  const shown = new Map<string, unknown[]>();
  const marker =
    (kind: string) =>
    ({ id, sync, data }: { id: string; sync?: unknown; data?: unknown }) => {
      links.set(id, sync);
      shown.set(id, [...(shown.get(id) ?? []), data]);
      return <p id={id}>{`${kind} ${sync ? 'coupled' : 'alone'}`}</p>;
    };
  return { links, shown, marker };
});
vi.mock('./DxfDrawingViewer', () => ({ DxfDrawingViewer: marker('drawing') }));
vi.mock('../ImageViewer', () => ({ ImageViewer: marker('image') }));
// The flat compare's diff stands in as one that counts its calls and answers new bytes each time.
const diffFlatDxf = vi.hoisted(() => vi.fn(() => ({ left: { data: new Uint8Array([7]), changed: 1 }, right: { data: new Uint8Array([8]), changed: 1 }, linesUnchanged: false })));
vi.mock('./dxfCompare', async (original) => ({ ...(await original<typeof import('./dxfCompare')>()), diffFlatDxf }));

beforeEach(async () => {
  links.clear();
  shown.clear();
  diffFlatDxf.mockClear();
  await translator.changeLanguage('en');
});

const side = (name: string): DrawingSide => ({ data: new Uint8Array([1]), name, label: name });
const text = (id: string) => document.getElementById(id)?.textContent;

test.each([
  ['two drawings', 'a.dxf', 'b.dxf', 'drawing coupled', 'drawing coupled'],
  ['two images', 'a.png', 'b.jpg', 'image coupled', 'image coupled'],
  ['an image and a drawing', 'a.png', 'b.dxf', 'image alone', 'drawing alone'],
  ['one drawing', 'a.dxf', undefined, 'drawing alone', undefined],
])('%s: sides %s and %s', (_, left, right, leftShows, rightShows) => {
  const view = render(<DrawingCompareView kind="drawing" id="cmp" left={side(left)} right={right ? side(right) : undefined} />);
  expect([text('cmp-left'), text('cmp-right')]).toEqual([leftShows, rightShows]);
  const coupled = leftShows.endsWith('coupled');
  expect(document.getElementById('cmp-sync') !== null).toBe(coupled);
  if (coupled) expect(links.get('cmp-left')).not.toBe(links.get('cmp-right'));
  // A lone side takes the whole width rather than half of it.
  expect(document.querySelector('#cmp .rk-sbs__sides')!.classList.contains('rk-sbs__sides--one')).toBe(right === undefined);
  view.unmount();
});

test('two flat patterns are compared once per pair of files, however often the page around them renders', () => {
  const bytes = { left: new Uint8Array([1]), right: new Uint8Array([2]) };
  // As the pack compare gives them: new side objects on every render, over the same bytes.
  const sides = () => ({ left: { data: bytes.left, name: 'P-1.dxf', label: 'R0' }, right: { data: bytes.right, name: 'P-1.dxf', label: 'R1' } });
  const view = render(<DrawingCompareView kind="flat" id="cmp" {...sides()} />);
  for (let k = 0; k < 7; k += 1) view.rerender(<DrawingCompareView kind="flat" id="cmp" {...sides()} />);
  expect(diffFlatDxf).toHaveBeenCalledTimes(1);
  // Each viewer is given the same drawing every time, so it builds it once.
  expect(new Set(shown.get('cmp-left')).size).toBe(1);
  expect(new Set(shown.get('cmp-right')).size).toBe(1);
  bytes.right = new Uint8Array([3]);
  view.rerender(<DrawingCompareView kind="flat" id="cmp" {...sides()} />);
  expect(diffFlatDxf).toHaveBeenCalledTimes(2);
  view.unmount();
});
