import { afterEach } from 'vitest';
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

afterEach(async () => {
  cleanup();
  localStorage.clear();
  if (translator.language !== 'zh-CN') await translator.changeLanguage('zh-CN');
});
