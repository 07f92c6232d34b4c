import { afterEach, beforeEach } from 'vitest';
import { cleanup } from '@testing-library/react';
// The boot sets up the translator before anything renders; so do the component tests.
import { translator } from '../src/i18n/translator';

// The UI kit's components watch their size and visibility; jsdom has neither observer.
class InertObserver {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
  takeRecords(): [] {
    return [];
  }
}
// jsdom's element internals take no form value or validity, which the kit's inputs set.
if (typeof ElementInternals !== 'undefined') {
  const internals = ElementInternals.prototype as unknown as Record<string, unknown>;
  for (const method of ['setFormValue', 'setValidity']) internals[method] ??= () => undefined;
}
for (const name of ['IntersectionObserver', 'ResizeObserver'] as const) {
  if (!(name in globalThis)) Object.defineProperty(globalThis, name, { value: InertObserver, configurable: true, writable: true });
}

// Warnings of the frameworks that mean a fault of ours: a dependency list whose length changed
// (React then compares only the shorter part) and two queries of one list under one key.
const FRAMEWORK_WARNINGS = [/changed size between renders/, /Duplicate Queries found/];
let frameworkWarnings: string[] = [];
for (const method of ['error', 'warn'] as const) {
  const print = console[method].bind(console);
  console[method] = (...args: unknown[]) => {
    const text = args.map(String).join(' ');
    if (FRAMEWORK_WARNINGS.some((pattern) => pattern.test(text))) frameworkWarnings.push(text.split('\n')[0]!);
    print(...args);
  };
}
beforeEach(() => {
  frameworkWarnings = [];
});

afterEach(async () => {
  const warned = frameworkWarnings;
  frameworkWarnings = [];
  cleanup();
  localStorage.clear();
  if (translator.language !== 'zh-CN') await translator.changeLanguage('zh-CN');
  if (warned.length > 0) throw new Error(`The test made the frameworks warn: ${[...new Set(warned)].join('; ')}`);
});
