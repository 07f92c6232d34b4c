import { afterAll, afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { translator } from '../i18n/translator';
import {
  avatarInitials,
  effortLabel,
  eventTimes,
  errorText,
  failureText,
  formatBytes,
  formatDuration,
  formatRelativeTime,
  localIsoDate,
  isUnreachable,
  localizedText,
  markdownExcerpt,
} from './format';
import { SaveFailedError } from './saveFailure';

const NOW = new Date('2026-06-15T12:00:00Z');
const ago = (seconds: number) => new Date(NOW.getTime() - seconds * 1000).toISOString();

beforeAll(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterAll(() => vi.useRealTimers());
afterEach(async () => {
  await translator.changeLanguage('zh-CN');
});

describe('formatBytes', () => {
  test.each([
    [null, '—'],
    [undefined, '—'],
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10240, '10 KB'],
    [1048576, '1.0 MB'],
    [1024 ** 4, '1.0 TB'],
    [1024 ** 5, '1024 TB'],
  ])('%s → %s', (n, text) => expect(formatBytes(n)).toBe(text));
});

describe('formatDuration', () => {
  test.each([
    ['no start', null, ago(0), '—', '—'],
    ['hours and minutes', '2026-01-01T00:00:00Z', '2026-01-01T01:02:05Z', '1h 2m', '1小时2分'],
    ['minutes and seconds', '2026-01-01T00:00:00Z', '2026-01-01T00:01:02Z', '1m 2s', '1分2秒'],
    ['seconds', '2026-01-01T00:00:00Z', '2026-01-01T00:00:05Z', '5s', '5秒'],
    ['an end before its start', '2026-01-01T00:00:05Z', '2026-01-01T00:00:00Z', '0s', '0秒'],
    ['no end: until now', ago(62), null, '1m 2s', '1分2秒'],
  ])('%s', async (_name, start, end, english, chinese) => {
    expect(formatDuration(start, end)).toBe(chinese);
    await translator.changeLanguage('en');
    expect(formatDuration(start, end)).toBe(english);
  });
});

describe('formatRelativeTime against a fixed clock', () => {
  test.each([
    ['zh-CN', null, '—'],
    ['en', ago(59), '59 seconds ago'],
    ['en', ago(90), '1 minute ago'],
    ['en', ago(-90), 'in 2 minutes'],
    ['en', ago(0), 'now'],
    ['en', ago(2 * 3600), '2 hours ago'],
    ['en', ago(86400), 'yesterday'],
    ['en', ago(3 * 86400), '3 days ago'],
    ['zh-CN', ago(90), '1分钟前'],
    ['zh-CN', ago(86400), '昨天'],
    ['zh-CN', ago(-2 * 3600), '2小时后'],
  ])('%s: %s → %s', async (language, time, text) => {
    await translator.changeLanguage(language);
    expect(formatRelativeTime(time)).toBe(text);
  });
});

describe('texts of values', () => {
  test.each([
    ['张三', '张'],
    ['  ada.lovelace ', 'AL'],
    ['bob', 'BO'],
    ['grace_hopper@navy', 'GH'],
    ['', ''],
  ])('avatarInitials(%j) → %j', (name, initials) => expect(avatarInitials(name)).toBe(initials));

  test.each([
    ['a heading and a bullet list', '# Cut list\n\n- **two** brackets\n- one `plate`\n', 'Cut list two brackets one plate'],
    ['links, images and code', 'See [the drawing](x.dxf) ![pic](a.png)\n```\ncode\n```\n> done', 'See the drawing done'],
    ['numbers and quotes', '1. first\n   2. second\n>quoted', 'first second quoted'],
  ])('markdownExcerpt: %s', (_name, markdown, text) => expect(markdownExcerpt(markdown)).toBe(text));

  test('markdownExcerpt cuts long text at max code points and trims before the ellipsis', () => {
    expect(markdownExcerpt('abcd efgh', 5)).toBe('abcd…');
    expect(markdownExcerpt('零一二三四五', 3)).toBe('零一二…');
    expect(markdownExcerpt('short', 5)).toBe('short');
  });

  test('localizedText follows the UI language, then Chinese, then any language', async () => {
    const both = { 'zh-CN': '报价', en: 'Quotation' };
    expect(localizedText(both)).toBe('报价');
    expect(localizedText(null)).toBe('');
    await translator.changeLanguage('en');
    expect(localizedText(both)).toBe('Quotation');
    expect(localizedText({ 'zh-CN': '报价' })).toBe('报价');
    expect(localizedText({ de: 'Angebot' })).toBe('Angebot');
    expect(localizedText({})).toBe('');
  });

  test('effortLabel uses the table, else the fallback, else the value', async () => {
    expect(effortLabel('xhigh')).toBe('超高');
    await translator.changeLanguage('en');
    expect(effortLabel('xhigh', 'ignored')).toBe('Extra high');
    expect(effortLabel('turbo', 'Turbo mode')).toBe('Turbo mode');
    expect(effortLabel('turbo')).toBe('turbo');
  });

  test.each([
    ['an Error', new Error('boom'), 'boom'],
    ['an object with a message', { message: 'row refused', code: '42501' }, 'row refused'],
    ['a text', 'plain', 'plain'],
    ['undefined', undefined, 'undefined'],
    ['a number', 42, '42'],
  ])('errorText of %s', (_name, value, text) => expect(errorText(value)).toBe(text));

  // The forms a failed call takes once the client library has handed it on.
  test.each([
    ['a failed fetch in Chromium', new TypeError('Failed to fetch'), true],
    ['a failed fetch in WebKit, as a table read answers it', { message: 'TypeError: Load failed', details: '', hint: '', code: '' }, true],
    ['a failed fetch in Node', { message: 'TypeError: fetch failed', details: 'ECONNREFUSED', hint: '', code: '' }, true],
    ['a storage call that got no answer', { name: 'StorageUnknownError', message: 'Failed to fetch', originalError: new TypeError('Failed to fetch') }, true],
    ['a sign-in call that got no answer', { name: 'AuthRetryableFetchError', message: 'Load failed', status: 0 }, true],
    ['the host\'s update check with the server down', new Error('could not fetch the update manifest: Could not connect to 127.0.0.1: Connection refused'), true],
    ['the host\'s update check with no name service', new Error('could not fetch the update manifest: Error resolving “updates.example”: Name or service not known'), true],
    ['a gateway that answered 503', { name: 'AuthRetryableFetchError', message: 'Service Unavailable', status: 503 }, false],
    ['a missing row', { message: 'JSON object requested, multiple (or no) rows returned', code: 'PGRST116' }, false],
    ['a refusal whose message happens to name a fetch', { message: 'fetch failed for policy', code: '42501' }, false],
    ['a fault of the page itself', new TypeError("Cannot read properties of undefined (reading 'id')"), false],
    ['a text', 'Failed to fetch', false],
    ['nothing', null, false],
  ])('isUnreachable of %s: %s', (_name, value, unreachable) => expect(isUnreachable(value)).toBe(unreachable));

  // What the platform, the client library and the backend say in their own English, in the page's language.
  test.each<[string, unknown, string, string]>([
    ['no answer', new TypeError('Load failed'), 'Cannot reach the server', '无法连接服务器'],
    ['a name the storage refuses', { name: 'StorageApiError', message: `Invalid key: j/output/${'B'.repeat(1000)}`, status: 400, statusCode: '400' }, "The server does not take this file's name (too long, or holding characters it refuses)", '服务器不接受这个文件的名称（太长或含有不允许的字符）'],
    ['a row the rules refuse', { message: 'new row violates row-level security policy for table "jobs"', code: '42501' }, 'The server refused this: not permitted', '服务器拒绝了这个操作：没有权限'],
    ['a file the storage rules refuse', { name: 'StorageApiError', message: 'new row violates row-level security policy', status: 403, statusCode: '403' }, 'The server refused this: not permitted', '服务器拒绝了这个操作：没有权限'],
    ['a save the disk refused', new SaveFailedError('/home/u/x.pdf', new Error('cannot open /home/u/x.pdf: Permission denied')), 'Could not save to /home/u/x.pdf: there is no permission to write there', '未能保存到 /home/u/x.pdf：没有写入权限'],
    ['any other failure, as it came', { message: 'the quotation number is taken', code: '23505' }, 'the quotation number is taken', 'the quotation number is taken'],
  ])('failureText of %s', async (_case, error, english, chinese) => {
    await translator.changeLanguage('en');
    expect(failureText(error)).toBe(english);
    await translator.changeLanguage('zh-CN');
    expect(failureText(error)).toBe(chinese);
  });

  test('eventTimes names the year only for another year', async () => {
    await translator.changeLanguage('en');
    const thisYear = eventTimes(new Date(2026, 5, 1, 14, 5, 9));
    expect(thisYear.at).toBe('06/01, 14:05:09');
    expect(eventTimes(new Date(2025, 11, 31, 9, 0, 0)).at).toContain('2025');
    expect(thisYear.full).toContain('2026');
    expect(eventTimes(null)).toEqual({ at: '—', full: '—', relative: '—' });
  });

  test('localIsoDate is the local calendar date', () => {
    expect(localIsoDate(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
  });
});
