import i18next from 'i18next';
import { describe, expect, test } from 'vitest';
import { hasText, outsideTextKey } from './outsideText';

// Prefixes under which the program looks up values written outside it.
const PREFIXES = ['event.codes', 'event.permission', 'event.packStopped', 'status', 'effort', 'org.op', 'org.sourceKind', 'org.suggestionField', 'compare.packField'];

// Names that every JavaScript object answers to, and names that reach past a text or into a namespace.
const HOSTILE = [
  'constructor',
  'toString',
  'valueOf',
  'hasOwnProperty',
  '__proto__',
  'isPrototypeOf',
  'propertyIsEnumerable',
  'toLocaleString',
  '__defineGetter__',
  '__lookupSetter__',
  'prototype',
  'no_parts.length',
  'translation:app.name',
  '',
];

describe('texts for outside values', () => {
  test.each(PREFIXES.flatMap((prefix) => HOSTILE.map((name) => [prefix, name])))('%s.%s has no text', (prefix, name) => {
    expect(outsideTextKey(prefix, name)).toBeNull();
  });

  test.each([
    ['event.codes', 'no_parts', 'event.codes.no_parts'],
    ['status', 'running', 'status.running'],
    ['effort', 'xhigh', 'effort.xhigh'],
    // A member that holds texts rather than being one is no text.
    ['event', 'codes', null],
    ['status', 'paused', null],
    ['status', 7, null],
    ['status', null, null],
  ])('%s + %s → %s', (prefix, value, key) => {
    expect(outsideTextKey(prefix, value)).toBe(key);
  });

  test('reads only the tables that are loaded, by own members at every step', () => {
    const inherited = Object.create({ codes: { inherited: 'from the prototype' } }) as Record<string, unknown>;
    inherited.own = 'own text';
    const tables = i18next.createInstance();
    tables.init({ initAsync: false, showSupportNotice: false, lng: 'en', fallbackLng: 'en', resources: { en: { translation: { event: inherited } } } });
    expect(hasText('event.own', tables)).toBe(true);
    expect(hasText('event.codes.inherited', tables)).toBe(false);
    expect(hasText('event.own', { languages: [], getResourceBundle: () => ({}) })).toBe(false);
  });
});
