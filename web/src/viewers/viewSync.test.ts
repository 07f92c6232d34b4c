import { describe, expect, test, vi } from 'vitest';
import { joinFrames, type DrawingFrame } from './drawingView';
import { ViewSync } from './viewSync';

const frame = (w: number, h: number, max = 10): DrawingFrame => ({ bounds: { min: [0, 0], max: [max, max] }, canvas: [w, h] });

describe('ViewSync', () => {
  test('a report reaches the other side only, and the view it applies is not echoed back', () => {
    const sync = new ViewSync<number, DrawingFrame>(joinFrames);
    const left = vi.fn<(view: number) => void>();
    // The right side reports whatever it is given, as a viewer that forgets to hold back would.
    const right = vi.fn((view: number) => sync.right.report(view + 1));
    sync.left.attach(left);
    sync.right.attach(right);
    sync.left.report(1);
    expect(right).toHaveBeenCalledExactlyOnceWith(1);
    expect(left).not.toHaveBeenCalled();
    sync.right.report(7);
    expect(left).toHaveBeenCalledExactlyOnceWith(7);
  });

  test('an applier that throws does not leave the coupling stuck', () => {
    const sync = new ViewSync<number, DrawingFrame>();
    const right = vi.fn(() => {
      throw new Error('not ready');
    });
    const left = vi.fn();
    sync.right.attach(right);
    sync.left.attach(left);
    expect(() => sync.left.report(1)).toThrow('not ready');
    sync.right.report(2);
    expect(left).toHaveBeenCalledWith(2);
  });

  test('frames come back joined once both sides have one, and each side alone before', () => {
    const sync = new ViewSync<number, DrawingFrame>(joinFrames);
    expect(sync.left.frame(frame(800, 600))).toEqual({ box: frame(800, 600), joined: false });
    expect(sync.right.frame(frame(400, 900, 20))).toEqual({ box: { bounds: { min: [0, 0], max: [20, 20] }, canvas: [400, 600] }, joined: true });
    expect(sync.right.frame(null)).toEqual({ box: null, joined: false });
    expect(sync.left.frame(frame(800, 600))).toEqual({ box: frame(800, 600), joined: false });
    // Without a join function nothing is ever joined.
    const plain = new ViewSync<number, DrawingFrame>();
    plain.left.frame(frame(1, 1));
    expect(plain.right.frame(frame(2, 2)).joined).toBe(false);
  });

  test('off: reports are dropped, frames unjoined, both sides released, nothing moved; on again moves nothing', () => {
    const sync = new ViewSync<number, DrawingFrame>(joinFrames);
    const applied = { left: vi.fn(), right: vi.fn() };
    const released = { left: vi.fn(), right: vi.fn() };
    sync.left.attach(applied.left, released.left);
    sync.right.attach(applied.right, released.right);
    sync.left.frame(frame(100, 100));
    const listener = vi.fn();
    sync.subscribe(listener);

    sync.setOn(false);
    expect(sync.on).toBe(false);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(released.left).toHaveBeenCalledTimes(1);
    expect(released.right).toHaveBeenCalledTimes(1);
    sync.left.report(3);
    sync.left.release();
    expect(sync.right.frame(frame(50, 50))).toEqual({ box: frame(50, 50), joined: false });
    sync.setOn(false);
    expect(listener).toHaveBeenCalledTimes(1);

    sync.setOn(true);
    expect(listener).toHaveBeenCalledTimes(2);
    expect(applied.left).not.toHaveBeenCalled();
    expect(applied.right).not.toHaveBeenCalled();
    expect(released.right).toHaveBeenCalledTimes(1);
    sync.left.release();
    expect(released.right).toHaveBeenCalledTimes(2);
  });

  test("a detach removes its side's applier, releaser and frame, unless a newer applier took its place", () => {
    const sync = new ViewSync<number, DrawingFrame>(joinFrames);
    const first = vi.fn();
    const firstRelease = vi.fn();
    const detachFirst = sync.right.attach(first, firstRelease);
    const second = vi.fn();
    sync.right.attach(second);
    sync.right.frame(frame(10, 10));
    detachFirst();
    sync.left.report(4);
    expect(second).toHaveBeenCalledWith(4);
    expect(sync.left.frame(frame(20, 20)).joined).toBe(true);
    // Attaching without a releaser removed the old one.
    sync.left.release();
    expect(firstRelease).not.toHaveBeenCalled();

    const detachThird = sync.right.attach(vi.fn());
    detachThird();
    expect(sync.left.frame(frame(20, 20)).joined).toBe(false);
  });
});
