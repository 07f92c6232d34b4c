import { act, render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

describe('a language whose texts could not be loaded', () => {
  it('is named once, in the language the program stays in', async () => {
    // A page of its own whose English table cannot be fetched.
    vi.resetModules();
    vi.doMock('../i18n/strings/en', () => {
      throw new Error('the chunk could not be fetched');
    });
    const { translator, translatorReady } = await import('../i18n/translator');
    const { LanguageNotice } = await import('./LanguageNotice');
    await import('../ui/toast');
    await translatorReady;
    render(<LanguageNotice />);
    await act(() => translator.changeLanguage('en'));
    await vi.waitFor(() => expect(showToast).toHaveBeenCalledTimes(1), { timeout: 10_000 });
    expect(translator.language).toBe('zh-CN');
    expect(showToast.mock.calls[0]![0]).toMatchObject({ type: 'warning', title: '无法加载English界面文字，程序继续使用原来的语言。' });
    vi.doUnmock('../i18n/strings/en');
  });
});
