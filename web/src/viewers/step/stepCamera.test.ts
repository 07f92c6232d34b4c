import { describe, expect, test } from 'vitest';
import { easeInOutCubic, fitCamera, fovForHeight, interpolateCamera, VIEW_DIRECTIONS, type CameraPose, type Vec3 } from './stepCamera';

const closeTo = (actual: readonly number[], expected: readonly number[], digits = 9) => actual.forEach((value, i) => expect(value).toBeCloseTo(expected[i]!, digits));
const BOX = { min: [0, 0, 0], max: [40, 20, 10] } as const;
const RADIUS = Math.hypot(40, 20, 10) / 2;

describe('fitCamera', () => {
  // Half the field of view that the box must fit, per case.
  const half35 = (35 / 2) * (Math.PI / 180);
  test.each<[string, Vec3, [number, number] | undefined, [number, number] | undefined, number]>([
    ['without a canvas, the vertical field of view', [1, 0, 0], undefined, undefined, half35],
    ['a wide canvas fits the height', [0, -2, 0], [800, 400], undefined, half35],
    ['a tall canvas fits the narrower width', [0, 0, 5], [400, 800], undefined, Math.atan(Math.tan(half35) / 2)],
    ['a joined canvas smaller than its own fits the smaller one', [1, -1, 0.8], [800, 600], [800, 300], Math.atan(Math.tan(half35) / 2)],
    ['a joined canvas of no size is left out', [1, -1, 0.8], [800, 600], [0, 0], half35],
  ])('%s', (_, direction, canvas, joined, half) => {
    const fitted = fitCamera(BOX, direction, 35, canvas, joined)!;
    const distance = (RADIUS / Math.sin(half)) * 1.1;
    const unit = direction.map((v) => v / Math.hypot(...direction));
    closeTo(fitted.target, [20, 10, 5]);
    closeTo(fitted.position, [20 + unit[0]! * distance, 10 + unit[1]! * distance, 5 + unit[2]! * distance], 6);
    expect(fitted.near).toBeCloseTo(distance / 1000, 9);
    expect(fitted.far).toBeCloseTo(distance * 100, 6);
  });

  test('an empty box gives nothing; a point is seen as a radius of 1', () => {
    expect(fitCamera({ min: [0, 0, 1], max: [5, 5, 0] }, [1, 0, 0], 35)).toBeNull();
    const point = fitCamera({ min: [3, 3, 3], max: [3, 3, 3] }, [0, 0, 1], 35)!;
    expect(point.position[2]).toBeCloseTo(3 + 1.1 / Math.sin((17.5 * Math.PI) / 180), 9);
  });

  test('the top view looks down the -Z axis, a hair off it towards -Y', () => {
    const top = fitCamera(BOX, VIEW_DIRECTIONS.top, 35)!;
    expect(top.position[1]).toBeLessThan(top.target[1]);
    expect(top.target[1] - top.position[1]).toBeLessThan(1e-2);
    expect(top.position[2]).toBeGreaterThan(top.target[2]);
  });
});

describe('fovForHeight', () => {
  test.each([
    ['the same height keeps the view', 35, 600, 600, 35],
    ['half the height halves the tangent', 60, 600, 300, (2 * Math.atan(Math.tan(Math.PI / 6) / 2) * 180) / Math.PI],
    ['a far taller canvas stops at 150°', 120, 100, 2000, 150],
    ['a far lower canvas stops at 1°', 10, 2000, 10, 1],
    ['a view of unknown height is kept', 35, 0, 500, 35],
    ['a canvas of no height is ignored', 35, 500, 0, 35],
  ])('%s', (_, fov, viewHeight, height, expected) => {
    expect(fovForHeight({ fov, height: viewHeight }, height)).toBeCloseTo(expected, 9);
  });

  test('two canvases of different heights show the model at one apparent size', () => {
    const fov = fovForHeight({ fov: 35, height: 600 }, 300);
    // Pixels that a model of size 1 at distance 1 covers on a canvas of the given height.
    const pixels = (degrees: number, canvasHeight: number) => canvasHeight / (2 * Math.tan((degrees / 2) * (Math.PI / 180)));
    expect(pixels(fov, 300)).toBeCloseTo(pixels(35, 600), 9);
  });
});

describe('interpolateCamera', () => {
  const from: CameraPose = { position: [10, 0, 0], target: [0, 0, 0], fov: 35 };
  const to: CameraPose = { position: [0, 20, 0], target: [0, 0, 0], fov: 35 };

  test.each([
    ['starts at the start', 0, from],
    ['ends at the end', 1, to],
    ['turns along the great circle and changes the distance evenly', 0.5, { position: [15 * Math.SQRT1_2, 15 * Math.SQRT1_2, 0], target: [0, 0, 0], fov: 35 }],
  ])('%s', (_, t, expected) => {
    const pose = interpolateCamera(from, to, t);
    closeTo(pose.position, expected.position);
    closeTo(pose.target, expected.target);
    expect(pose.fov).toBeCloseTo(expected.fov, 9);
  });

  test('keeps the apparent size even when the field of view changes as well', () => {
    const wide: CameraPose = { position: [0, 0, 10], target: [0, 0, 0], fov: 90 };
    const narrow: CameraPose = { position: [1, 1, 30], target: [1, 1, 0], fov: 20 };
    const size = (pose: CameraPose) => Math.hypot(...pose.position.map((v, i) => v - pose.target[i]!)) * Math.tan((pose.fov / 2) * (Math.PI / 180));
    const mid = interpolateCamera(wide, narrow, 0.25);
    expect(mid.fov).toBeCloseTo(72.5, 9);
    expect(size(mid)).toBeCloseTo(size(wide) + (size(narrow) - size(wide)) * 0.25, 9);
    closeTo(mid.target, [0.25, 0.25, 0]);
  });

  test.each<[string, Vec3, Vec3]>([
    ['about Z when the start lies mostly along X', [5, 0, 0], [-5, 0, 0]],
    ['about X when the start lies along Z', [0, 0, 5], [0, 0, -5]],
  ])('turns opposite directions %s, staying at the distance', (_, start, end) => {
    const pose = interpolateCamera({ position: start, target: [0, 0, 0], fov: 35 }, { position: end, target: [0, 0, 0], fov: 35 }, 0.5);
    expect(Math.hypot(...pose.position)).toBeCloseTo(5, 9);
    expect(pose.position[0] * start[0] + pose.position[1] * start[1] + pose.position[2] * start[2]).toBeCloseTo(0, 9);
  });

  test('a start on the target comes in from the end direction', () => {
    const pose = interpolateCamera({ position: [1, 1, 1], target: [1, 1, 1], fov: 35 }, { position: [1, 1, 11], target: [1, 1, 1], fov: 35 }, 0.5);
    closeTo(pose.position, [1, 1, 11]);
  });
});

test.each([
  [0, 0],
  [0.25, 0.0625],
  [0.5, 0.5],
  [0.75, 0.9375],
  [1, 1],
])('the view animation eases %s to %s', (t, eased) => expect(easeInOutCubic(t)).toBeCloseTo(eased, 12));
