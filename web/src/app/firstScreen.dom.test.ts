import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FIRST_SCREEN_LIMIT_MS, releaseFirstScreen } from './firstScreen';

// The document as the build writes it: the root with the splash, the copy after it.
function documentWithCopy(shown: boolean): HTMLElement {
  document.body.innerHTML = '<div id="root"><div class="cv-splash"></div></div><div id="cv-first-screen"><div class="rk-auth"></div></div>';
  document.documentElement.toggleAttribute('data-first-screen', shown);
  return document.getElementById('root')!;
}

const copyThere = () => document.getElementById('cv-first-screen') !== null;

/** Runs the frames (and the timers between them) of `ms` milliseconds. */
const frames = (ms = 100) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'setTimeout', 'performance'] });
  Object.defineProperty(document, 'fonts', { value: { ready: Promise.resolve() }, configurable: true });
});
afterEach(() => {
  vi.useRealTimers();
  document.documentElement.removeAttribute('data-first-screen');
});

describe('the document’s copy of the sign-in page', () => {
  test('goes at once when it is not shown', async () => {
    const root = documentWithCopy(false);
    await releaseFirstScreen(root);
    expect(copyThere()).toBe(false);
  });

  test('stays until every kit element of the application’s sign-in page has drawn itself', async () => {
    const root = documentWithCopy(true);
    const released = releaseFirstScreen(root);
    root.innerHTML = '<div class="rk-auth"><ix-card class="hydrated"><ix-input></ix-input></ix-card></div>';
    await frames();
    expect(copyThere()).toBe(true);
    expect(document.documentElement.hasAttribute('data-first-screen')).toBe(true);

    root.querySelector('ix-input')!.classList.add('hydrated');
    await frames();
    await released;
    expect(copyThere()).toBe(false);
    expect(document.documentElement.hasAttribute('data-first-screen')).toBe(false);
  });

  test.each([
    { name: 'while the splash is still there', content: null, goneBy: FIRST_SCREEN_LIMIT_MS + 100 },
    { name: 'when the sign-in page never draws', content: '<div class="rk-auth"><ix-input></ix-input></div>', goneBy: FIRST_SCREEN_LIMIT_MS + 100 },
    { name: 'when the application shows something else', content: '<div class="rk-error">…</div>', goneBy: 100 },
  ])('goes $name by $goneBy ms', async ({ content, goneBy }) => {
    const root = documentWithCopy(true);
    const released = releaseFirstScreen(root);
    if (content !== null) root.innerHTML = content;
    if (goneBy > 200) {
      await frames(goneBy - 200);
      expect(copyThere()).toBe(true);
    }
    await frames(200);
    await released;
    expect(copyThere()).toBe(false);
  });
});
