import { format } from 'node:util';
import { afterEach, beforeEach } from 'vitest';
import { notifyManager } from '@tanstack/react-query';
import { act, cleanup, configure } from '@testing-library/react';
// The boot sets up the translator before anything renders; so do the component tests.
import { translator } from '../src/i18n/translator';
import { answerText } from '../web-workers/textWork';
import type { TextWorkerReply, TextWorkerRequest } from '../web-workers/textProtocol';

// A wait for the page (findBy…, waitFor) passes on a loaded machine too: its limit is there to
// end a wait that will never be met, not to time a slow render, so it is the same for every file.
configure({ asyncUtilTimeout: 10_000 });

// React checks that tests wrap their updates in act() only where this flag is set. The testing
// library sets it itself under a runner with global hooks; this one has none. Without the flag,
// updates outside act() go unreported, and one that lands while an awaited act() still flushes
// is reported as act() in an environment not set up for it.
Object.assign(globalThis, { IS_REACT_ACT_ENVIRONMENT: true });
// The query library hands its results to the components from a timer of its own; each of these
// notifications is an update that act() should flush before the test looks at the page.
notifyManager.setNotifyFunction((notify) => act(notify));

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

// jsdom has no workers: the text worker's work runs on the test's thread, its answers in tasks
// of their own as a worker's would come.
class InlineTextWorker {
  onmessage: ((event: { data: TextWorkerReply }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  private ended = false;
  constructor(url: URL | string) {
    if (!String(url).includes('text.worker')) throw new Error(`no worker in jsdom for ${String(url)}`);
  }
  postMessage(request: TextWorkerRequest): void {
    void answerText(request, (reply) => setTimeout(() => !this.ended && act(() => this.onmessage?.({ data: reply }))));
  }
  terminate(): void {
    this.ended = true;
  }
}
if (!('Worker' in globalThis)) Object.defineProperty(globalThis, 'Worker', { value: InlineTextWorker, configurable: true, writable: true });

// Warnings of the frameworks that mean a fault of ours: a dependency list whose length changed
// (React then compares only the shorter part), two queries of one list under one key, and an
// update outside act() or act() without its environment (the test may look at the page before
// React has drawn what it waits for). A lazily loaded part that finishes loading outside act
// ("A suspended resource finished loading…") is printed but does not fail the test: when the
// module arrives depends on the machine's load, not on what the test waits for.
const FRAMEWORK_WARNINGS = [/changed size between renders/, /Duplicate Queries found/, /An update to .* was not wrapped in act\(/, /not configured to support act\(/];
let frameworkWarnings: string[] = [];
for (const method of ['error', 'warn'] as const) {
  const print = console[method].bind(console);
  console[method] = (...args: unknown[]) => {
    const text = format(...args);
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
