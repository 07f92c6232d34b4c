import { describe, expect, it } from 'vitest';
import { compareVersions, downloadPercent } from './versions';

describe('compareVersions', () => {
  it.each([
    ['v1.2.0', '1.2', 0],
    ['1.2.3-beta', '1.2.3', -1],
    ['1.2.3-alpha', '1.2.3-beta', -1],
    ['1.10.0', '1.9.9', 1],
    ['1.2.3-rc-1', '1.2.3-rc', 0],
    ['1.2.3+7', '1.2.3', 0],
    ['1.2.3', '1.2.3-rc', 1],
    ['0.14.0', '0.13.0', 1],
    ['x.1', '0.1.0', 0],
    ['1.2.3.9', '1.2.3', 0],
  ])('%s against %s is %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(-expected || 0);
  });
});

describe('downloadPercent', () => {
  it.each([
    [null, 0],
    [{ downloaded: 50, total: null }, 0],
    [{ downloaded: 50, total: 0 }, 0],
    [{ downloaded: 50, total: 200 }, 25],
    [{ downloaded: 300, total: 200 }, 100],
  ])('%j gives %d', (progress, percent) => {
    expect(downloadPercent(progress)).toBe(percent);
  });
});
