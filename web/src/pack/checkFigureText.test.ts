import { expect, test } from 'vitest';
import { checkFigureText, type CheckKind } from './checkFigureText';
import type { CheckFigure } from './packDocument';

test.each<[string, CheckFigure, CheckKind, [string, string, string, string]]>([
  ['the mass example', { drawing: 12.5, model: 12.4994, limit: 0.05, ok: true }, 'mass', ['12.5', '12.499', '-0.001', '±0.050']],
  ['a diff that rounds to zero has no sign', { drawing: 1200, model: 1200.004, limit: 0.5, ok: true }, 'size', ['1200', '1200.00', '0.00', '±0.50']],
  ['a negative diff that rounds to zero has no sign', { drawing: 10, model: 9.996, limit: 0.1, ok: true }, 'flat', ['10', '10.00', '0.00', '±0.10']],
  ['a positive diff', { drawing: 300, model: 301.25, limit: 1, ok: false }, 'flat', ['300', '301.25', '+1.25', '±1.00']],
  ['halves round away from zero', { drawing: 0, model: -0.125, limit: 0, ok: false }, 'size', ['0', '-0.13', '-0.13', '±0.00']],
  ['decimals above the kind’s widen the figure', { drawing: 20, model: 20.00012, limit: 0.001, ok: true, decimals: 4 }, 'size', ['20', '20.0001', '+0.0001', '±0.0010']],
  ['decimals below the kind’s do not narrow it', { drawing: 2, model: 2.5, limit: 0.1, ok: false, decimals: 0 }, 'mass', ['2', '2.500', '+0.500', '±0.100']],
  ['the drawing value is written as it is, never rounded', { drawing: 1.23456789, model: 1.5, limit: 1, ok: true }, 'size', ['1.23456789', '1.50', '+0.27', '±1.00']],
  ['huge values stay in plain decimals', { drawing: 1e21, model: 1e21, limit: 1, ok: true }, 'size', [`1${'0'.repeat(21)}`, `1${'0'.repeat(21)}.00`, '0.00', '±1.00']],
])('%s', (_, figure, kind, [drawing, model, diff, limit]) => {
  expect(checkFigureText(figure, kind)).toEqual({ drawing, model, diff, limit });
});
