import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../tests/fakeHost';

type Stat = { size: number; mtime: number | null } | 'missing';

// The file the host's save writes, as its status polls see it: one answer per poll, the last repeated.
let stats: Stat[] = [];
let savePath: string | null = '/home/user/Documents/Report.pdf';
const host: FakeHost = installFakeHost(window, {
  answers: {
    'dialog.save': () => savePath,
    'fs.stat': () => {
      const next = stats.length > 1 ? stats.shift()! : stats[0] ?? 'missing';
      if (next === 'missing') throw 'failed to stat: No such file or directory';
      return { isFile: true, isDirectory: false, isSymlink: false, atime: null, readonly: false, ...next };
    },
  },
});
const { PDF_NOT_WRITTEN, exportPdf, pdfFileName, printDocument, savePdf } = await import('./exportPdf');
// The adapter loads on first use; loaded here, so that only the fake clock paces the tests.
await (await import('../platform/desktop')).loadHost();

const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15';
const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36';
const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15';

function printMode() {
  const log: string[] = [];
  return { log, enter: () => log.push('enter'), leave: () => log.push('leave') };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  host.calls.length = 0;
  stats = [];
  savePath = '/home/user/Documents/Report.pdf';
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test.each([
  ['Report.HTML', 'Report.pdf'],
  ['notes.txt', 'notes.txt.pdf'],
  ['out/readme.markdown', 'readme.pdf'],
  ['card.htm', 'card.pdf'],
  ['plan.md.bak', 'plan.md.bak.pdf'],
])('the PDF of %s is named %s', (name, pdf) => expect(pdfFileName(name)).toBe(pdf));

describe('writing a PDF at a path, for a host that can', () => {

  test('proposes the download folder, has the host write the file and waits until its size holds', async () => {
    stats = ['missing', 'missing', { size: 0, mtime: 5 }, { size: 10, mtime: 6 }, { size: 20, mtime: 7 }, { size: 20, mtime: 7 }];
    const mode = printMode();
    const result = savePdf('Report.HTML', '/home/user/Out', mode.enter, mode.leave);
    await vi.advanceTimersByTimeAsync(2_000);
    await expect(result).resolves.toEqual({ kind: 'saved', path: '/home/user/Documents/Report.pdf' });
    expect(host.calls.find((call) => call.command === 'dialog.save')!.args).toEqual({
      defaultPath: '/home/user/Out/Report.pdf',
      filters: [{ name: 'PDF', extensions: ['pdf'] }],
    });
    expect(host.calls.find((call) => call.command === 'export_pdf')!.args).toEqual({ path: '/home/user/Documents/Report.pdf' });
    expect(mode.log).toEqual(['enter', 'leave']);
    // The status read before, then one poll per answer until the size held.
    expect(host.commands().filter((command) => command === 'fs.stat')).toHaveLength(6);
  });

  test('without a chosen folder the system’s Downloads folder is proposed', async () => {
    stats = ['missing', { size: 3, mtime: 1 }, { size: 3, mtime: 1 }];
    const mode = printMode();
    const result = savePdf('a.md', null, mode.enter, mode.leave);
    await vi.advanceTimersByTimeAsync(1_000);
    await result;
    expect(host.calls.find((call) => call.command === 'dialog.save')!.args).toMatchObject({ defaultPath: '/home/user/Downloads/a.pdf' });
  });

  test('an existing file counts only once it is newer than it was', async () => {
    const old = { size: 50, mtime: 1_000 };
    stats = [old, old, old, old, { size: 60, mtime: 2_000 }, { size: 60, mtime: 2_000 }];
    const mode = printMode();
    let settled = false;
    const result = savePdf('Report.html', null, mode.enter, mode.leave).finally(() => (settled = true));
    await vi.advanceTimersByTimeAsync(600);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    await expect(result).resolves.toMatchObject({ kind: 'saved' });
  });

  test('a file that never changes fails after 60 s and print mode ends', async () => {
    stats = [{ size: 50, mtime: 1_000 }];
    const mode = printMode();
    const result = savePdf('Report.html', null, mode.enter, mode.leave);
    const failed = expect(result).rejects.toThrow(PDF_NOT_WRITTEN);
    await vi.advanceTimersByTimeAsync(59_000);
    expect(mode.log).toEqual(['enter']);
    await vi.advanceTimersByTimeAsync(1_500);
    await failed;
    expect(PDF_NOT_WRITTEN).toBe('The PDF was not written in time.');
    expect(mode.log).toEqual(['enter', 'leave']);
  });

  test('a cancelled save dialog ends quietly', async () => {
    savePath = null;
    const mode = printMode();
    const result = savePdf('Report.html', null, mode.enter, mode.leave);
    await vi.advanceTimersByTimeAsync(100);
    await expect(result).resolves.toBeNull();
    expect(mode.log).toEqual([]);
    expect(host.commands()).not.toContain('export_pdf');
  });
});

describe('printing through the print dialog', () => {
  // The host's export_pdf writes no file at a path, whatever the system: a save dialog would only time out.
  test.each([
    ['macOS', MAC],
    ['Windows', WINDOWS],
    ['Linux', LINUX],
  ])('on %s Export PDF opens the print dialog, and print mode ends with afterprint', async (_, userAgent) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(userAgent);
    const mode = printMode();
    const result = exportPdf('Report.html', null, mode.enter, mode.leave);
    await vi.advanceTimersByTimeAsync(100);
    await expect(result).resolves.toEqual({ kind: 'dialog' });
    expect(host.commands()).toEqual(['export_pdf']);
    expect(host.calls[0]!.args).toEqual({ path: null, name: 'Report.pdf' });
    expect(mode.log).toEqual(['enter']);
    window.dispatchEvent(new Event('afterprint'));
    window.dispatchEvent(new Event('afterprint'));
    expect(mode.log).toEqual(['enter', 'leave']);
  });

  test('a print dialog that never reports its end leaves print mode after 300 s', async () => {
    const mode = printMode();
    const result = printDocument(mode.enter, mode.leave);
    await vi.advanceTimersByTimeAsync(100);
    await result;
    await vi.advanceTimersByTimeAsync(299_000);
    expect(mode.log).toEqual(['enter']);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(mode.log).toEqual(['enter', 'leave']);
  });
});
