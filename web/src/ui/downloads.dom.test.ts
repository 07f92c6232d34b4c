// Saving files over the fake host (the desktop) and as a browser download.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost, type FakeHostOptions } from '../../tests/fakeHost';

type Downloads = typeof import('./downloads');

const notices = vi.hoisted(() => [] as { type: string; title: string }[]);
vi.mock('./toast', () => ({ showNoticeToast: (type: string, title: string) => notices.push({ type, title }) }));

const DOWNLOADS = '/home/user/Downloads';
const pdf = () => new Blob(['%PDF-1.7'], { type: 'application/pdf' });

/** Loads the module as the page would: it counts as the desktop only when the bridge exists at load. */
async function load(desktop: FakeHostOptions | null): Promise<{ downloads: Downloads; host: FakeHost | undefined }> {
  vi.resetModules();
  const host = desktop ? installFakeHost(window, desktop) : undefined;
  return { downloads: await import('./downloads'), host };
}

const commands = (host: FakeHost, command: string) => host.calls.filter((call) => call.command === command);
const writtenPaths = (host: FakeHost) => commands(host, 'fs.write_file').map((call) => decodeURIComponent(call.headers!['x-path']!));

afterEach(() => {
  notices.length = 0;
  delete (window as { __CORVANE__?: unknown }).__CORVANE__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('saveDownload on the desktop', () => {
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  it('saves into the Downloads folder, and a second time under the next free name', async () => {
    const { downloads, host } = await load({});
    expect(await downloads.saveDownload(pdf(), 'report.pdf', { dir: null, ask: false })).toBe(`${DOWNLOADS}/report.pdf`);
    expect(await downloads.saveDownload(pdf(), 'report.pdf', { dir: null, ask: false })).toBe(`${DOWNLOADS}/report (2).pdf`);
    expect(host!.files).toEqual({ [`${DOWNLOADS}/report.pdf`]: 8, [`${DOWNLOADS}/report (2).pdf`]: 8 });
    // Every try creates the file only if it is not there: nothing is tested first and then replaced.
    expect(commands(host!, 'fs.write_file').every((call) => call.headers!['x-create-new'] === 'true')).toBe(true);
    expect(commands(host!, 'fs.exists')).toEqual([]);
  });

  it.each([
    ['.env', ['env', 'env (2)']],
    ['a/b:c.txt', ['b_c.txt', 'b_c (2).txt']],
    ['....', ['download', 'download (2)']],
  ])('%j saves under a cleaned name', async (name, saved) => {
    const { downloads } = await load({});
    const paths = [
      await downloads.saveDownload(pdf(), name, { dir: '/data/out', ask: false }),
      await downloads.saveDownload(pdf(), name, { dir: '/data/out', ask: false }),
    ];
    expect(paths).toEqual(saved.map((file) => `/data/out/${file}`));
  });

  it('a failed write to the download folder falls back to the save dialog', async () => {
    const { downloads, host } = await load({
      answers: {
        'fs.write_file': (_bytes: unknown, headers: Record<string, string>) => {
          const path = decodeURIComponent(headers['x-path']!);
          if (path.startsWith('/gone/')) throw `cannot open ${path}: No such file or directory`;
          return null;
        },
        'dialog.save': '/chosen/report.pdf',
      },
    });
    expect(await downloads.saveDownload(pdf(), 'report.pdf', { dir: '/gone', ask: false })).toBe('/chosen/report.pdf');
    expect(commands(host!, 'dialog.save')[0]!.args).toEqual({ defaultPath: '/gone/report.pdf' });
    // The chosen path is written as it stands: the user chose to replace a file there.
    const last = commands(host!, 'fs.write_file').at(-1)!;
    expect(decodeURIComponent(last.headers!['x-path']!)).toBe('/chosen/report.pdf');
    expect(last.headers!['x-create-new']).toBeUndefined();
    expect(warn).toHaveBeenCalledWith('Saving to the download folder failed; asking where to save', expect.any(Error));
    // The dialog does not come without a word.
    expect(notices).toEqual([{ type: 'warning', title: '无法保存到 /gone：文件夹不存在。请选择保存位置。' }]);
  });

  it('saves a 123-character Chinese name into Downloads under a name that fits in 255 bytes', async () => {
    const { downloads, host } = await load({});
    const path = await downloads.saveDownload(pdf(), `${'报价单'.repeat(40)}.md`, { dir: null, ask: false });
    expect(path).toBe(`${DOWNLOADS}/${'报价单'.repeat(28)}.md`);
    expect(commands(host!, 'dialog.save')).toEqual([]);
    expect(notices).toEqual([]);
  });

  it('with no download folder from the host, says so and asks where to save', async () => {
    const { downloads, host } = await load({ downloadDir: '', answers: { 'dialog.save': '/chosen/report.pdf' } });
    expect(await downloads.saveDownload(pdf(), 'report.pdf', { dir: null, ask: false })).toBe('/chosen/report.pdf');
    expect(commands(host!, 'dialog.save')[0]!.args).toEqual({ defaultPath: 'report.pdf' });
    expect(notices).toEqual([{ type: 'warning', title: '没有可用的下载文件夹，请选择保存位置。' }]);
  });

  it('gives up after 1,000 taken names and asks where to save', async () => {
    const { downloads, host } = await load({ answers: { 'dialog.save': '/chosen/a.txt' } });
    host!.files[`${DOWNLOADS}/a.txt`] = 1;
    for (let n = 2; n <= downloads.UNIQUE_NAME_TRIES; n++) host!.files[`${DOWNLOADS}/a (${n}).txt`] = 1;
    expect(await downloads.saveDownload(new Blob(['x']), 'a.txt', { dir: null, ask: false })).toBe('/chosen/a.txt');
    expect(writtenPaths(host!)).toHaveLength(downloads.UNIQUE_NAME_TRIES + 1);
    expect(writtenPaths(host!).at(-2)).toBe(`${DOWNLOADS}/a (1000).txt`);
    // A thousand tries through the fake host take seconds in a busy run.
  }, 20_000);

  it('with always-ask on, opens the dialog at once at the download folder', async () => {
    const { downloads, host } = await load({ answers: { 'dialog.save': '/picked/report.pdf' } });
    expect(await downloads.saveDownload(pdf(), 'report.pdf', { dir: '/data/out', ask: true })).toBe('/picked/report.pdf');
    expect(host!.commands().filter((command) => command !== 'path.join')).toEqual(['dialog.save', 'fs.write_file']);
    expect(commands(host!, 'dialog.save')[0]!.args).toEqual({ defaultPath: '/data/out/report.pdf' });
  });

  it('a cancelled dialog answers null and writes nothing', async () => {
    const { downloads, host } = await load({});
    expect(await downloads.saveDownload(pdf(), 'report.pdf', { dir: null, ask: true })).toBeNull();
    expect(host!.files).toEqual({});
  });

  it('a failure to write the chosen path rejects, and reads in the user\'s words', async () => {
    const { downloads } = await load({ answers: { 'dialog.save': '/ro/x.pdf', 'fs.write_file': { error: 'cannot open /ro/x.pdf: Permission denied' } } });
    const failure = await downloads.saveDownload(pdf(), 'x.pdf', { dir: null, ask: false }).catch((error: unknown) => error);
    const { failureText } = await import('./format');
    expect(failureText(failure)).toBe('未能保存到 /ro/x.pdf：没有写入权限');
  });

  it('writes a large file in chunks, and moves on when its name is taken', async () => {
    const { downloads, host } = await load({});
    host!.files[`${DOWNLOADS}/model.step`] = 1;
    const size = downloads.WRITE_CHUNK_BYTES * 2 + 5;
    const path = await downloads.saveDownload(new Blob([new Uint8Array(size)]), 'model.step', { dir: null, ask: false });
    expect(path).toBe(`${DOWNLOADS}/model (2).step`);
    expect(host!.files[path!]).toBe(size);
    expect(commands(host!, 'fs.open').map((call) => call.args)).toEqual([
      { path: `${DOWNLOADS}/model.step`, createNew: true },
      { path: `${DOWNLOADS}/model (2).step`, createNew: true },
    ]);
    expect(commands(host!, 'fs.write')).toHaveLength(3);
    expect(commands(host!, 'resources.close')).toHaveLength(1);
    expect(commands(host!, 'fs.write_file')).toEqual([]);
  });

  it('a chunked write that fails midway leaves nothing under the name, says why and asks where to save', async () => {
    let chunks = 0;
    const { downloads, host } = await load({
      answers: {
        'fs.write': () => {
          if (++chunks === 2) throw 'write failed: No space left on device';
          return downloads.WRITE_CHUNK_BYTES;
        },
      },
    });
    const size = downloads.WRITE_CHUNK_BYTES * 2 + 1;
    expect(await downloads.saveDownload(new Blob([new Uint8Array(size)]), 'big.zip', { dir: null, ask: false })).toBeNull();
    // The close tells the host to drop the file; it never reaches its name.
    expect(commands(host!, 'resources.close')).toHaveLength(1);
    expect(host!.files).toEqual({});
    expect(commands(host!, 'dialog.save')).toHaveLength(1);
    expect(notices).toEqual([{ type: 'warning', title: `无法保存到 ${DOWNLOADS}：磁盘空间不足。请选择保存位置。` }]);
  });
});

describe('folders on the desktop', () => {
  it('the default folder is the system Downloads folder', async () => {
    const { downloads } = await load({ downloadDir: '/home/ada/Downloads' });
    expect(await downloads.defaultDownloadDir()).toBe('/home/ada/Downloads');
  });

  it('pickFolder asks for a folder with recursive access, starting where given', async () => {
    const { downloads, host } = await load({ answers: { 'dialog.open': '/data/new' } });
    expect(await downloads.pickFolder('/data')).toBe('/data/new');
    expect(commands(host!, 'dialog.open')[0]!.args).toEqual({ defaultPath: '/data', directory: true, recursive: true, multiple: false });
  });

  it('revealInFolder shows the file in the file manager', async () => {
    const { downloads, host } = await load({});
    await downloads.revealInFolder('/data/a.pdf');
    expect(commands(host!, 'opener.reveal_item_in_dir')[0]!.args).toEqual({ path: '/data/a.pdf' });
  });
});

describe('saveDownload in a browser', () => {
  it('clicks a temporary link with the cleaned name and revokes its URL after 10 s', async () => {
    const { downloads } = await load(null);
    vi.useFakeTimers();
    const created = vi.fn((_blob: Blob) => 'blob:corvane/1');
    const revoked = vi.fn();
    Object.assign(URL, { createObjectURL: created, revokeObjectURL: revoked });
    const clicked: { download: string; href: string; attached: boolean }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ download: this.download, href: this.href, attached: this.isConnected });
    });
    const blob = pdf();

    expect(await downloads.saveDownload(blob, 'dir/re:port.pdf', { dir: '/ignored', ask: true })).toBe('re_port.pdf');
    expect(created).toHaveBeenCalledWith(blob);
    expect(clicked).toEqual([{ download: 're_port.pdf', href: 'blob:corvane/1', attached: true }]);
    expect(document.querySelector('a')).toBeNull();

    vi.advanceTimersByTime(downloads.OBJECT_URL_LIFETIME_MS - 1);
    expect(revoked).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoked).toHaveBeenCalledWith('blob:corvane/1');
  });

  it('has no default folder', async () => {
    const { downloads } = await load(null);
    expect(await downloads.defaultDownloadDir()).toBeNull();
  });
});
