import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const fake = installFakeHost(window);
const { translator } = await import('../i18n/translator');
const { PrintNotices } = await import('./PrintNotices');

afterEach(() => showToast.mockClear());

async function mounted() {
  // The notices' modules load with the first notice; loaded here, the notice waits on nothing else.
  await Promise.all([import('../ui/savedNotice'), import('../ui/toast')]);
  const view = render(<PrintNotices />);
  await vi.waitFor(() => expect(fake.listeners('corvane://file-written')).toBe(1), { timeout: 10_000 });
  return view;
}

describe("the outcome of the window's prints", () => {
  it('names the PDF the print wrote, with the way to its folder', async () => {
    await translator.changeLanguage('en');
    const view = await mounted();
    act(() => fake.emit('corvane://file-written', { path: '/home/u/Downloads/cut list.pdf' }));
    await vi.waitFor(() => expect(showToast).toHaveBeenCalledTimes(1), { timeout: 10_000 });
    const toast = showToast.mock.calls[0]![0];
    expect(toast).toMatchObject({ type: 'success', message: 'PDF saved to /home/u/Downloads/cut list.pdf' });
    expect(toast.action).toBeTruthy();
    view.unmount();
    expect(fake.listeners('corvane://file-written')).toBe(0);
    expect(fake.listeners('corvane://print-failed')).toBe(0);
  });

  it.each([
    ['the host says why', { message: 'Error opening file: Permission denied' }, 'Error opening file: Permission denied'],
    ['a payload without a text', { message: { toString: 1 } }, 'printing failed'],
  ])('shows a failed print: %s', async (_what, payload, text) => {
    await translator.changeLanguage('zh-CN');
    const view = await mounted();
    act(() => fake.emit('corvane://print-failed', payload));
    await vi.waitFor(() => expect(showToast).toHaveBeenCalledTimes(1), { timeout: 10_000 });
    expect(showToast.mock.calls[0]![0]).toMatchObject({ type: 'error', title: '打印失败', message: text });
    view.unmount();
  });

  it('takes no path that is not a text of its own', async () => {
    const view = await mounted();
    act(() => fake.emit('corvane://file-written', Object.create({ path: '/inherited.pdf' })));
    act(() => fake.emit('corvane://file-written', { path: 42 }));
    // A notice that would come, comes with the next one: the one after them is the only one.
    act(() => fake.emit('corvane://file-written', { path: '/d/a.pdf' }));
    await vi.waitFor(() => expect(showToast).toHaveBeenCalled(), { timeout: 10_000 });
    expect(showToast).toHaveBeenCalledTimes(1);
    expect(showToast.mock.calls[0]![0]).toMatchObject({ message: expect.stringContaining('/d/a.pdf') });
    view.unmount();
  });
});
