// The theme's colours as numbers for drawings in WebGL, which cannot use the page's custom
// properties directly.
import { useMemo } from 'react';
import { useThemeKey } from './themeKey';

const SENTINEL = '#010203';

/**
 * The colour of the custom property on the page's body as a 24-bit number, normalised by a 2-D
 * canvas; the fallback when it is empty, invalid or in a form other than hex or rgb(a).
 */
export function readThemeColor(property: string, fallback: number): number {
  const value = getComputedStyle(document.body).getPropertyValue(property).trim();
  if (!value) return fallback;
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return fallback;
  context.fillStyle = SENTINEL;
  context.fillStyle = value;
  const normal = String(context.fillStyle);
  if (normal === SENTINEL) return fallback;
  const hex = /^#([0-9a-f]{6})$/i.exec(normal);
  if (hex) return parseInt(hex[1]!, 16);
  const rgb = /^rgba?\(\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)/i.exec(normal);
  if (!rgb) return fallback;
  const [r, g, b] = rgb.slice(1, 4).map((component) => Math.min(255, Math.round(Number(component))));
  return (r! << 16) | (g! << 8) | b!;
}

/** The colour of the custom property, read again when the theme changes. */
export function useThemeColor(property: string, fallback: number): number {
  const theme = useThemeKey();
  return useMemo(() => readThemeColor(property, fallback), [property, fallback, theme]);
}
