import { describe, expect, test } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';

const fake = installFakeHost(window);
const host = await import('./host');
const { invokeNative, loadHost } = await import('./desktop');

describe('the host adapter', () => {
  test.each([
    ['set_unsaved', () => host.invoke('set_unsaved', { unsaved: true }), { command: 'set_unsaved', args: { unsaved: true } }],
    ['a command without arguments', () => host.appWindow.isMaximized(), { command: 'window.is_maximized', args: {} }],
    ['save dialog', () => host.dialog.save({ defaultPath: '/d/a.pdf' }), { command: 'dialog.save', args: { defaultPath: '/d/a.pdf' } }],
    [
      'folder dialog',
      () => host.dialog.openFolder(),
      { command: 'dialog.open', args: { recursive: true, directory: true, multiple: false } },
    ],
    ['path join', () => host.paths.join('/d', 'a b.txt'), { command: 'path.join', args: { paths: ['/d', 'a b.txt'] } }],
    ['reveal', () => host.opener.revealItemInDir('/d/a.txt'), { command: 'opener.reveal_item_in_dir', args: { path: '/d/a.txt' } }],
  ])('%s is called as the bridge documents it', async (_what, call, expected) => {
    fake.calls.length = 0;
    await call();
    expect(fake.calls).toEqual([expected]);
  });

  test('a file is written as a raw body with its path and the no-overwrite flag in headers', async () => {
    fake.calls.length = 0;
    const bytes = new Uint8Array([1, 2, 3]);
    await host.files.writeFile('/d/报价 #1.pdf', bytes, { createNew: true });
    expect(fake.calls[0]).toEqual({ command: 'fs.write_file', args: bytes, headers: { 'x-path': encodeURIComponent('/d/报价 #1.pdf'), 'x-create-new': 'true' } });
    await expect(host.files.writeFile('/d/报价 #1.pdf', bytes, { createNew: true })).rejects.toThrow('file exists: /d/报价 #1.pdf');
    expect(await host.files.stat('/d/报价 #1.pdf')).toMatchObject({ isFile: true, size: 3 });
  });

  test("the host's error text arrives as an Error with that text", async () => {
    const error = await invokeNative('no_such_command').catch((reason: unknown) => reason);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe('command no_such_command not found');
  });

  test('events reach listeners until they stop; the adapter loads once', async () => {
    const seen: unknown[] = [];
    const stop = host.appWindow.onResized((size) => seen.push(size.maximized));
    fake.emit('corvane://window-resized', { width: 1, height: 1, maximized: true });
    stop();
    fake.emit('corvane://window-resized', { width: 1, height: 1, maximized: false });
    expect(seen).toEqual([true]);
    expect(await loadHost()).toBe(await loadHost());
  });
});
