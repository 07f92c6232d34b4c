import { fireEvent, render, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const translate = (key: string, params?: Record<string, unknown>) => (params ? `${key} ${JSON.stringify(params)}` : key);

async function load(desktop: boolean) {
  vi.resetModules();
  showToast.mockClear();
  const host = desktop ? installFakeHost(window) : undefined;
  return { ...(await import('./savedNotice')), host };
}

afterEach(() => {
  delete (window as { __CORVANE__?: unknown }).__CORVANE__;
});

// Each test loads the module afresh, the kit's wrappers with it: seconds in a busy run.
describe('notifySaved', { timeout: 20_000 }, () => {
  it('on the desktop, says where the file went and offers to show it in its folder', async () => {
    const { notifySaved, host } = await load(true);
    notifySaved(translate, '/home/user/Downloads/a.pdf');
    const config = showToast.mock.calls[0]![0];
    expect(config).toMatchObject({ type: 'success', message: 'job.downloaded {"path":"/home/user/Downloads/a.pdf"}' });
    render(config.action as ReactElement);
    fireEvent.click(screen.getByText('job.showInFolder'));
    await vi.waitFor(() => expect(host!.commands()).toContain('opener.reveal_item_in_dir'));
  });

  it('in a browser, shows the given message without the action', async () => {
    const { notifySaved } = await load(false);
    notifySaved(translate, 'a\u202Efdp.pdf', 'viewer.pdfSaved');
    expect(showToast.mock.calls[0]![0]).toEqual({ type: 'success', message: 'viewer.pdfSaved {"path":"a‹U+202E›fdp.pdf"}' });
  });
});
