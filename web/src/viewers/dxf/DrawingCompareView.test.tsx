// Which sides of a drawing compare are coupled: only two of the same kind, drawings with drawings
// and images with images, since their views are in different units.
import { render } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import { translator } from '../../i18n/translator';
import { DrawingCompareView, type DrawingSide } from './DrawingCompareView';

// The viewers stand in as markers that say whether they were given a coupling, and which.
const { links, marker } = vi.hoisted(() => {
  const links = new Map<string, unknown>();
  const marker =
    (kind: string) =>
    ({ id, sync }: { id: string; sync?: unknown }) => {
      links.set(id, sync);
      return <p id={id}>{`${kind} ${sync ? 'coupled' : 'alone'}`}</p>;
    };
  return { links, marker };
});
vi.mock('./DxfDrawingViewer', () => ({ DxfDrawingViewer: marker('drawing') }));
vi.mock('../ImageViewer', () => ({ ImageViewer: marker('image') }));

beforeEach(async () => {
  links.clear();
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
