import { afterEach, expect, test, vi } from 'vitest';
import { printDocument } from './exportPdf';

afterEach(() => vi.restoreAllMocks());

test('in a browser printing calls the page’s print, and a failing print leaves print mode at once', async () => {
  const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
  const log: string[] = [];
  await expect(printDocument(() => log.push('enter'), () => log.push('leave'))).resolves.toEqual({ kind: 'dialog' });
  expect(print).toHaveBeenCalledTimes(1);
  window.dispatchEvent(new Event('afterprint'));
  expect(log).toEqual(['enter', 'leave']);

  print.mockImplementation(() => {
    throw new Error('no printer');
  });
  await expect(printDocument(() => log.push('enter'), () => log.push('leave'))).rejects.toThrow('no printer');
  expect(log).toEqual(['enter', 'leave', 'enter', 'leave']);
});
