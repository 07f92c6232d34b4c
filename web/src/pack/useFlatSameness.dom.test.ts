// Flat comparison over the shared file cache: batches of at most 8 downloads, a failure set
// that stops a file from being asked for again until retry, and byte-exact answers.
import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';

interface Held {
  path: string;
  resolve: () => void;
}
const files = new Map<string, string>();
const failing = new Set<string>();
const held: Held[] = [];
let inFlight = 0;
let most = 0;

vi.mock('../data/backendClient', () => ({
  backendClient: {
    storage: {
      from: () => ({
        download: (path: string) =>
          new Promise((resolve) => {
            inFlight += 1;
            most = Math.max(most, inFlight);
            held.push({
              path,
              resolve: () => {
                inFlight -= 1;
                resolve(failing.has(path) ? { data: null, error: new Error(`lost ${path}`) } : { data: new Blob([files.get(path) ?? '']), error: null });
              },
            });
          }),
      }),
    },
  },
}));

const { useFlatSameness } = await import('./useFlatSameness');

/** Lets every held download answer, round after round, until nothing more is asked for. */
async function drain() {
  for (let round = 0; round < 20; round++) {
    await act(async () => {
      await new Promise((r) => setTimeout(r, 5));
      held.splice(0).forEach((h) => h.resolve());
    });
    if (held.length === 0 && inFlight === 0) {
      await act(() => new Promise((r) => setTimeout(r, 5)));
      if (held.length === 0) return;
    }
  }
}

function render(pairs: [string, string][]) {
  const { wrapper } = storeWrapper();
  return renderHook(
    () => useFlatSameness(({ sameFlats, lost }) => pairs.map(([a, b]) => (lost(a) || lost(b) ? 'lost' : sameFlats(a, b))), [pairs]),
    { wrapper },
  );
}

describe('useFlatSameness', () => {
  it('downloads at most 8 files at a time and compares their bytes exactly', async () => {
    const pairs: [string, string][] = [];
    for (let i = 0; i < 10; i++) {
      files.set(`new/${i}.dxf`, `flat ${i}`);
      files.set(`old/${i}.dxf`, i === 3 ? `flat ${i}!` : i === 4 ? `flat 9` : `flat ${i}`);
      pairs.push([`new/${i}.dxf`, `old/${i}.dxf`]);
    }
    most = 0;
    const { result } = render(pairs);
    expect(result.current.value.every((v) => v === undefined)).toBe(true);
    await waitFor(() => expect(held.length).toBeGreaterThan(0));
    expect(held.length).toBe(8);
    await drain();
    expect(most).toBe(8);
    expect(result.current.value).toEqual([true, true, true, false, false, true, true, true, true, true]);
    expect(result.current.missing).toEqual([]);
    expect(result.current.downloading).toBe(false);
  });

  it('keeps a failed file out of further batches until retry, which reads it again', async () => {
    files.set('a.dxf', 'same');
    files.set('b.dxf', 'same');
    failing.add('b.dxf');
    const { result } = render([['a.dxf', 'b.dxf']]);
    await drain();
    expect([...result.current.failed.keys()]).toEqual(['b.dxf']);
    expect(result.current.value).toEqual(['lost']);
    expect(held).toEqual([]);
    failing.delete('b.dxf');
    act(() => result.current.retry());
    await drain();
    expect(result.current.failed.size).toBe(0);
    expect(result.current.value).toEqual([true]);
  });
});
