import { act, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { renderEditor, unloadIsHeld } from '../../tests/guardedScreen';
import { isDesktop } from './desktop';
import { resetGuards } from './unsavedGuard';

afterEach(resetGuards);

describe('the guard in a plain browser', () => {
  test('blocks navigation and unloading without any host call', async () => {
    expect(isDesktop).toBe(false);
    const ask = vi.fn(() => Promise.resolve(false));
    const { router } = renderEditor({ pending: true, ask });
    expect(unloadIsHeld()).toBe(true);
    act(() => screen.getByText('leave').click());
    await waitFor(() => expect(ask).toHaveBeenCalledOnce());
    expect(router.state.location.pathname).toBe('/');
    expect(window.__CORVANE__).toBeUndefined();
  });
});
