// The single values of the pricing library against the real engine: a rate the organisation
// keeps no value of is priced with the engine's own, which is what its field shows.
import { describe, expect, test } from 'vitest';
import { quoteEngine } from '../../tests/quoteEngine';
import { FACTORS } from '../quote';
import { defaultPricing, effectivePricing } from '../quote/engine';
import { defaultRate, typedTerm } from './settingsRules';

describe('a rate without an own value', () => {
  const builtin = defaultPricing(quoteEngine) as unknown as Record<string, unknown>;
  test.each(FACTORS.filter((factor) => factor.fallback === undefined).map((factor) => [factor.key, factor] as const))(
    '%s is priced with the engine’s built-in value, the one its field shows',
    (key, factor) => {
      const priced = effectivePricing(quoteEngine, { gross_margin: 0.25, [key]: null }) as unknown as Record<string, unknown>;
      expect(priced[key]).toBe(defaultRate(factor, builtin));
      expect(Number.isFinite(priced[key])).toBe(true);
    },
  );

  test('the organisation-only alert keeps its own fallback; a key the engine lacks has no default', () => {
    expect(defaultRate(FACTORS.find((factor) => factor.key === 'suggestion_alert')!, builtin)).toBe(0.5);
    expect(defaultRate({ key: 'toString' }, builtin)).toBeUndefined();
  });
});

describe('typing a default term', () => {
  test.each<[string, unknown, Record<string, unknown> | undefined]>([
    ['onto terms with notes', { notes: ['含税价'], payment: '月结' }, { notes: ['含税价'], payment: '现结' }],
    ['onto a text stored as terms', '月结30天', { payment: '现结' }],
    ['onto a list stored as terms', ['a'], { payment: '现结' }],
    ['onto no terms', undefined, { payment: '现结' }],
  ])('%s', (_name, terms, typed) => {
    expect(typedTerm(terms, 'payment', '现结')).toEqual(typed);
  });

  test('an emptied last term leaves no terms', () => {
    expect(typedTerm({ payment: '月结' }, 'payment', '')).toBeUndefined();
  });
});
