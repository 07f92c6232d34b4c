import { render } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { AnchoredCommentEditor } from './AnchoredCommentEditor';

// jsdom has no scrollIntoView; chromium's answers with a promise.
afterEach(() => void delete (Element.prototype as Partial<Element>).scrollIntoView);

test('the asked comment goes away cleanly where scrolling answers with a promise, as in chromium', () => {
  const scrolled = vi.fn(() => Promise.resolve());
  Element.prototype.scrollIntoView = scrolled as unknown as Element['scrollIntoView'];
  const request = { anchor: { kind: 'part' as const, view: 'flat' as const, target: 'part:P-1', label: 'P-1' }, seq: 1 };
  const view = render(<AnchoredCommentEditor request={request} shown={{ revision_no: 1 }} writable saving={false} generation={0} onSave={() => {}} onCancel={() => {}} />);
  expect(scrolled).toHaveBeenCalledWith({ block: 'nearest' });
  expect(() => view.unmount()).not.toThrow();
});
