import { act, fireEvent, render } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { MAX_COMMENT_BODY } from './model';
import { canSaveComment, ReviewEditor } from './ReviewEditor';

describe('when Save may be pressed', () => {
  test.each<[string, string, string, boolean, boolean]>([
    ['new text', 'Bend', '', false, true],
    ['only spaces', '   ', '', false, false],
    ['blocked', 'Bend', '', true, false],
    ['an edit that changes the text', 'Bend more', 'Bend', false, true],
    ['an edit that only adds spaces', '  Bend \n', 'Bend', false, false],
  ])('%s', (_, text, initial, blocked, can) => {
    expect(canSaveComment(text, initial, blocked)).toBe(can);
  });
});

test('the editor holds at most 2,000 characters, saves them trimmed and says when it is dirty', () => {
  const onSave = vi.fn();
  const onDirty = vi.fn();
  const view = render(<ReviewEditor id="e" initial="Bend" saving={false} onDirty={onDirty} onSave={onSave} onCancel={() => {}} />);
  const body = document.getElementById('e-body') as HTMLTextAreaElement;
  expect(body.maxLength).toBe(MAX_COMMENT_BODY);
  act(() => void fireEvent.change(body, { target: { value: ' Bend ' } }));
  expect(onDirty).toHaveBeenLastCalledWith(false);
  act(() => void fireEvent.change(body, { target: { value: ` ${'x'.repeat(MAX_COMMENT_BODY + 5)}` } }));
  expect(body.value).toHaveLength(MAX_COMMENT_BODY);
  expect(onDirty).toHaveBeenLastCalledWith(true);
  act(() => void fireEvent.click(document.getElementById('e-save')!));
  expect(onSave).toHaveBeenCalledWith('x'.repeat(MAX_COMMENT_BODY - 1));
  view.unmount();
  expect(onDirty).toHaveBeenLastCalledWith(false);
});
