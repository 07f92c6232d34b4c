import { describe, expect, test } from 'vitest';
import {
  cameraToDrawingView,
  drawingViewToCamera,
  fitDrawingView,
  fitImageView,
  imageTransformToView,
  joinFrames,
  viewToImageTransform,
  type DrawingFrame,
} from './drawingView';
import { isPinClick } from './pins';

describe('joinFrames', () => {
  test.each<[string, DrawingFrame, DrawingFrame, DrawingFrame]>([
    [
      'the union of both bounds in the smaller width and the smaller height',
      { bounds: { min: [0, -5], max: [10, 5] }, canvas: [800, 300] },
      { bounds: { min: [-2, 0], max: [4, 20] }, canvas: [600, 400] },
      { bounds: { min: [-2, -5], max: [10, 20] }, canvas: [600, 300] },
    ],
    [
      'a side without bounds keeps the known ones and still narrows the canvas',
      { bounds: { min: [1, 2], max: [3, 4] }, canvas: [500, 500] },
      { bounds: null, canvas: [200, 900] },
      { bounds: { min: [1, 2], max: [3, 4] }, canvas: [200, 500] },
    ],
    ['no bounds on either side', { bounds: null, canvas: [10, 20] }, { bounds: null, canvas: [30, 5] }, { bounds: null, canvas: [10, 5] }],
  ])('%s', (_, a, b, joined) => {
    expect(joinFrames(a, b)).toEqual(joined);
    expect(joinFrames(b, a)).toEqual(joined);
  });
});

describe('2-D views', () => {
  test.each([
    // bounds, canvas, margin → centre, units per pixel
    ['a wide drawing spans its width', { min: [0, 0], max: [200, 50] }, [1000, 500], 0.1, [100, 25], 0.22],
    ['a tall drawing spans its height times the aspect', { min: [-10, -100], max: [10, 100] }, [400, 200], 0, [0, 0], 1],
    ['a single point spans one unit', { min: [5, 7], max: [5, 7] }, [100, 100], 0.1, [5, 7], 0.011],
  ] as const)('fitDrawingView: %s', (_, bounds, canvas, margin, centre, unitsPerPx) => {
    const view = fitDrawingView(bounds, canvas, margin);
    expect(view.centre).toEqual(centre);
    expect(view.unitsPerPx).toBeCloseTo(unitsPerPx, 12);
  });

  test.each([
    ['an image smaller than its canvas is not enlarged', { min: [0, 0], max: [100, 50] }, [1000, 1000], [50, 25], 1],
    ['a wide image is scaled to the width', { min: [0, 0], max: [4000, 1000] }, [1000, 1000], [2000, 500], 4],
    ['a tall image is scaled to the height', { min: [0, 0], max: [300, 1200] }, [600, 400], [150, 600], 3],
  ] as const)('fitImageView: %s', (_, bounds, canvas, centre, unitsPerPx) => {
    expect(fitImageView(bounds, canvas)).toEqual({ centre, unitsPerPx });
  });

  test.each([
    [{ x: 450, y: 475, scale: 1 }, [1000, 1000], { centre: [50, 25], unitsPerPx: 1 }],
    [{ x: -100, y: 20, scale: 4 }, [800, 600], { centre: [125, 70], unitsPerPx: 0.25 }],
  ] as const)('image transform %o on %o is the view %o, and back', (transform, canvas, view) => {
    expect(imageTransformToView(transform, canvas)).toEqual(view);
    expect(viewToImageTransform(view, canvas)).toEqual(transform);
  });

  test('a drawing camera and its view turn into each other about the drawing origin', () => {
    const camera = { position: { x: 10, y: -4 }, left: -200, right: 200, zoom: 2 };
    const view = cameraToDrawingView(camera, { x: 1000, y: 500 }, 800);
    expect(view).toEqual({ centre: [1010, 496], unitsPerPx: 0.25 });
    expect(drawingViewToCamera(view, { x: 1000, y: 500 }, 800)).toEqual({ centre: [10, -4], width: 200 });
  });
});

describe('isPinClick', () => {
  test.each([
    ['the tool on, moved 3 px', { x: 10, y: 10 }, { x: 13, y: 10 }, true, true],
    ['the tool on, moved 5 px', { x: 10, y: 10 }, { x: 13, y: 14 }, true, false],
    ['the tool on, moved just under 4 px', { x: 0, y: 0 }, { x: 2.8, y: 2.8 }, true, true],
    ['the tool on, moved 4 px', { x: 0, y: 0 }, { x: 0, y: 4 }, true, false],
    ['Alt held at the press, the tool off', { x: 5, y: 5, alt: true }, { x: 5, y: 5 }, false, true],
    ['a plain click, the tool off and no Alt', { x: 5, y: 5 }, { x: 5, y: 5 }, false, false],
  ])('%s → %s', (_, press, release, toolOn, placed) => expect(isPinClick(press, release, toolOn)).toBe(placed));
});
