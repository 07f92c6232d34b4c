import { render } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const { translator } = await import('../i18n/translator');
const { RestartNotice } = await import('./RestartNotice');
const { sessionAtom } = await import('../state/session');
const { keepEdits } = await import('../quote/editor/keptEdits');

afterEach(() => {
  showToast.mockClear();
  localStorage.clear();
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

  it.each([
    ['the signed-in user', 'u1', 'the unsaved changes to the quotation you were editing were kept'],
    ['another user', 'u2', 'unsaved changes in it were lost'],
  ])('says the changes were kept when the editor kept some for %s', async (_who, user, text) => {
    await translator.changeLanguage('en');
    keepEdits({ user, task: 't1' }, { version: 'v1', revision: 1, doc: { draft: {}, pricing: {} } });
    const store = createStore();
    store.set(sessionAtom, { user: { id: 'u1' } } as never);
    window.history.replaceState(null, '', '/index.html?restarted#/jobs/t1');
    render(
      <Provider store={store}>
        <RestartNotice />
      </Provider>,
    );
    expect(showToast.mock.calls[0]![0].message).toContain(text);
  });

  it('is not shown by a page the host did not restart', () => {
    window.history.replaceState(null, '', '/index.html#/restarted?restarted');
    render(<RestartNotice />);
    expect(showToast).not.toHaveBeenCalled();
  });
});
