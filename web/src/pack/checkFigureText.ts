// The texts of one figure of a drawing check: the drawing's value as written, the model's
// value, the deviation and the allowance, at the figure's precision.
import { plainNumber } from '../data/canonicalJson';
import type { CheckFigure } from './packDocument';

export type CheckKind = 'mass' | 'size' | 'flat';

/** The fewest decimals a figure of each kind is shown with. */
export const CHECK_DECIMALS: Readonly<Record<CheckKind, number>> = { mass: 3, size: 2, flat: 2 };

export interface CheckFigureText {
  drawing: string;
  model: string;
  diff: string;
  limit: string;
}

export function checkFigureText(figure: CheckFigure, kind: CheckKind): CheckFigureText {
  const n = Math.max(figure.decimals ?? 0, CHECK_DECIMALS[kind]);
  const scale = 10 ** n;
  const scaled = (figure.model - figure.drawing) * scale;
  const diff = (Math.sign(scaled) * Math.round(Math.abs(scaled))) / scale;
  return {
    drawing: plainNumber(figure.drawing),
    model: fixed(figure.model, n),
    diff: diff === 0 ? fixed(0, n) : `${diff > 0 ? '+' : '-'}${fixed(Math.abs(diff), n)}`,
    limit: `±${fixed(figure.limit, n)}`,
  };
}

/** `value` with exactly `decimals` decimals; toFixed falls back to an exponent from 1e21 on. */
function fixed(value: number, decimals: number): string {
  if (Math.abs(value) < 1e21) return value.toFixed(decimals);
  return plainNumber(value) + (decimals > 0 ? `.${'0'.repeat(decimals)}` : '');
}
