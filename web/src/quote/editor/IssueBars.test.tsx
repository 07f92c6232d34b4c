import { act, render, screen } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import type { PreviewIssue } from '../records';
import { IssueBars, ISSUES_SHOWN } from './IssueBars';

const issue = (n: number) => ({ code: 'no_cost', message: `item ${n} has no cost`, path: `draft.items.${n}`, item: n }) as unknown as PreviewIssue;

describe('the issue bars', () => {
  test.each([
    ['a few issues are all shown, with nothing to unfold', ISSUES_SHOWN, ISSUES_SHOWN, false],
    ['a long list shows its first few and how many more', 32, ISSUES_SHOWN, true],
  ])('%s', (_name, count, shown, folds) => {
    render(<IssueBars errors={[]} warnings={Array.from({ length: count }, (_, n) => issue(n))} onJump={() => undefined} />);
    expect(document.querySelectorAll('#quote-editor-warnings .rk-qe-issue')).toHaveLength(shown);
    expect(screen.queryByText(`还有 ${count - ISSUES_SHOWN} 条，全部显示`) !== null).toBe(folds);
  });

  test('a folded list opens to all its issues, still a button each, and folds again', () => {
    const onJump = vi.fn();
    render(<IssueBars errors={Array.from({ length: 8 }, (_, n) => issue(n))} warnings={[]} onJump={onJump} />);
    act(() => screen.getByText('还有 5 条，全部显示').click());
    const items = document.querySelectorAll<HTMLButtonElement>('#quote-editor-errors .rk-qe-issue button');
    expect(items).toHaveLength(8);
    act(() => items[7]!.click());
    expect(onJump).toHaveBeenCalledWith(expect.objectContaining({ item: 7 }));
    act(() => screen.getByText('收起').click());
    expect(document.querySelectorAll('#quote-editor-errors .rk-qe-issue')).toHaveLength(ISSUES_SHOWN);
  });
});
