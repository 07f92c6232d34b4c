import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import { isLightTheme, useThemeKey } from './themeKey';

describe('useThemeKey', () => {
  afterEach(() => {
    // Unmounted first, the hook does not follow the attributes being put back.
    cleanup();
    document.documentElement.removeAttribute('data-ix-theme');
    document.documentElement.removeAttribute('data-ix-color-schema');
  });

  test("follows the root's theme and colour scheme as they change", async () => {
    document.documentElement.setAttribute('data-ix-theme', 'classic');
    document.documentElement.setAttribute('data-ix-color-schema', 'dark');
    const { result } = renderHook(() => useThemeKey());
    expect(result.current).toBe('classic:dark');
    expect(isLightTheme(result.current)).toBe(false);
    await act(async () => {
      document.documentElement.setAttribute('data-ix-color-schema', 'light');
      await Promise.resolve();
    });
    expect(result.current).toBe('classic:light');
    expect(isLightTheme(result.current)).toBe(true);
  });
});
