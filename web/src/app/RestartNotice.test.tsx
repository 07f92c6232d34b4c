import { render } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const { translator } = await import('../i18n/translator');
const { RestartNotice } = await import('./RestartNotice');

afterEach(() => {
  showToast.mockClear();
  window.history.replaceState(null, '', '/');
});

describe('the notice of a restarted page', () => {
  it.each([
    ['zh-CN', '窗口意外停止，已重新启动；其中未保存的更改已丢失。'],
    ['en', 'The window stopped unexpectedly and was started again; unsaved changes in it were lost.'],
  ])('is shown once in %s, and the mark leaves the address with the route kept', async (language, text) => {
    await translator.changeLanguage(language);
    window.history.replaceState(null, '', '/index.html?restarted#/jobs/42?file=a.dxf');
    render(
      <StrictMode>
        <RestartNotice />
      </StrictMode>,
    );
    expect(showToast).toHaveBeenCalledTimes(1);
    expect(showToast.mock.calls[0]![0]).toMatchObject({ type: 'warning', message: text, autoClose: false });
    expect(`${window.location.pathname}${window.location.search}${window.location.hash}`).toBe('/index.html#/jobs/42?file=a.dxf');
  });

  it('is not shown by a page the host did not restart', () => {
    window.history.replaceState(null, '', '/index.html#/restarted?restarted');
    render(<RestartNotice />);
    expect(showToast).not.toHaveBeenCalled();
  });
});
