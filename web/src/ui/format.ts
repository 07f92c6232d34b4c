// How times, durations, sizes, efforts, errors, excerpts and initials become text. Each call
// reads the UI language of the moment, so a language switch changes the next render.
import { outsideText } from '../i18n/outsideText';
import { translator } from '../i18n/translator';
import { SaveFailedError, saveFailureReasonKey } from './saveFailure';
import { uiLanguageOf } from '../i18n/languages';
import type { LocalizedText } from '../data/records';
import { ERROR_CODES, hasErrorCode, isStorageRefused } from '../data/backendErrors';

/** A moment as the backend gives it (ISO text), as a number of milliseconds or as a date. */
export type Moment = string | number | Date | null | undefined;

const MISSING = '—';

function language(): string {
  return translator.language || 'zh-CN';
}

function toDate(time: Moment): Date | null {
  if (time === null || time === undefined || time === '') return null;
  const date = time instanceof Date ? time : new Date(time);
  return Number.isNaN(date.getTime()) ? null : date;
}

const BYTE_UNITS = ['KB', 'MB', 'GB', 'TB'] as const;

export function formatBytes(n: number | null | undefined): string {
  if (n === null || n === undefined) return MISSING;
  if (n < 1024) return `${n} B`;
  let value = n / 1024;
  let unit = 0;
  while (value >= 1024 && unit < BYTE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value < 10 ? value.toFixed(1) : Math.round(value)} ${BYTE_UNITS[unit]}`;
}

export function formatDateTime(time: Moment, dateStyle: Intl.DateTimeFormatOptions['dateStyle'] = 'medium'): string {
  const date = toDate(time);
  return date ? new Intl.DateTimeFormat(language(), { dateStyle, timeStyle: 'short' }).format(date) : MISSING;
}

export function formatDate(time: Moment): string {
  const date = toDate(time);
  return date ? new Intl.DateTimeFormat(language(), { dateStyle: 'medium' }).format(date) : MISSING;
}

/** Hour, minute and second, two digits each. */
export function formatClockTime(time: Moment): string {
  const date = toDate(time);
  if (!date) return MISSING;
  return new Intl.DateTimeFormat(language(), { hour: '2-digit', minute: '2-digit', second: '2-digit' }).format(date);
}

export interface EventTimes {
  /** Month and day with a 24-hour time; the year only when it is not this year. */
  at: string;
  /** The full date with the medium time, for a tooltip. */
  full: string;
  relative: string;
}

export function eventTimes(time: Moment): EventTimes {
  const date = toDate(time);
  if (!date) return { at: MISSING, full: MISSING, relative: MISSING };
  const thisYear = date.getFullYear() === new Date().getFullYear();
  const at = new Intl.DateTimeFormat(language(), {
    ...(thisYear ? {} : { year: 'numeric' }),
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
    hourCycle: 'h23',
  }).format(date);
  const full = new Intl.DateTimeFormat(language(), { dateStyle: 'full', timeStyle: 'medium' }).format(date);
  return { at, full, relative: formatRelativeTime(date) };
}

/** Halves round toward the future (Math.round's rule), so 90 s ago is a minute ago. */
export function formatRelativeTime(time: Moment): string {
  const date = toDate(time);
  if (!date) return MISSING;
  const format = new Intl.RelativeTimeFormat(language(), { numeric: 'auto' });
  const seconds = Math.round((date.getTime() - Date.now()) / 1000);
  if (Math.abs(seconds) < 60) return format.format(seconds, 'second');
  const minutes = Math.round(seconds / 60);
  if (Math.abs(seconds) < 3600) return format.format(minutes, 'minute');
  const hours = Math.round(seconds / 3600);
  if (Math.abs(seconds) < 86400) return format.format(hours, 'hour');
  return format.format(Math.round(seconds / 86400), 'day');
}

/** From start to end (now while running); an end before its start counts as no time. */
export function formatDuration(start: Moment, end?: Moment): string {
  const from = toDate(start);
  if (!from) return MISSING;
  const to = toDate(end) ?? new Date();
  const total = Math.max(0, Math.round((to.getTime() - from.getTime()) / 1000));
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  // Written in the interface's language, as the relative times are: 1h 2m, or 1小时2分.
  const [h, m, s, gap] = uiLanguageOf(language()) === 'zh-CN' ? ['小时', '分', '秒', ''] : ['h', 'm', 's', ' '];
  if (hours > 0) return `${hours}${h}${gap}${minutes}${m}`;
  if (minutes > 0) return `${minutes}${m}${gap}${seconds}${s}`;
  return `${seconds}${s}`;
}

/** YYYY-MM-DD in local time. */
export function localIsoDate(date: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** The translated effort; else the engine's own name for it; else the value itself. */
export function effortLabel(value: string, fallback?: string | null): string {
  return outsideText((key) => translator.t(key), 'effort', value, fallback || value);
}

/** The one way a thrown value becomes text. */
export function errorText(value: unknown): string {
  if (value instanceof Error) return value.message;
  if (value !== null && typeof value === 'object' && 'message' in value) return String((value as { message: unknown }).message);
  return String(value);
}

// What the browsers and runtimes the page meets say when a request got no answer at all (no
// connection, the server down): Chromium, WebKit, Firefox, Node, and the desktop host's own
// requests (the program's update check), which hand on the network library's words.
const NO_ANSWER = /\b(Failed to fetch|Load failed|NetworkError when attempting to fetch|fetch failed|Could not connect to|Error resolving|The network connection was lost)\b/i;

/**
 * True when a failed call never reached the backend, as opposed to an answer that refused it (a
 * missing row, a rule, a server error). The client library hands the fetch's own error on, as a
 * value of its own kind (an error object whose message is the fetch error's, with an empty
 * code; a storage error holding it as `originalError`; an auth error of status 0).
 */
export function isUnreachable(value: unknown): boolean {
  if (value === null || typeof value !== 'object') return false;
  const failure = value as { name?: unknown; status?: unknown; code?: unknown; originalError?: unknown };
  if (failure.name === 'AuthRetryableFetchError') return failure.status === 0;
  if (failure.originalError !== undefined) return isUnreachable(failure.originalError);
  if (failure.code !== undefined && failure.code !== null && failure.code !== '') return false;
  return NO_ANSWER.test(errorText(value));
}

// The storage refuses an object name it does not take (too long, control characters) in English.
const isRefusedKey = (value: unknown) =>
  value !== null && typeof value === 'object' && (value as { name?: unknown }).name === 'StorageApiError' && /^Invalid key\b/.test(errorText(value));

/**
 * The text of a failed call for the screen, in the UI language where the failure is known: no
 * answer from the server, a name the storage refuses, a refusal by the backend's rules, a file that
 * could not be saved; else `errorText`.
 */
export function failureText(value: unknown): string {
  if (isUnreachable(value)) return translator.t('network.unreachable');
  if (isRefusedKey(value)) return translator.t('network.badFileName');
  // The database's and the storage's refusals by their rules come in their own English.
  if (hasErrorCode(value, ERROR_CODES.refusedBySecurity) || isStorageRefused(value)) return translator.t('network.refused');
  if (value instanceof SaveFailedError)
    return translator.t('job.downloadNotSaved', { path: value.path, reason: translator.t(saveFailureReasonKey(value.cause)) });
  return errorText(value);
}

/** One line of plain text from Markdown, at most `max` code points before the ellipsis. */
export function markdownExcerpt(markdown: string, max = 120): string {
  const text = markdown
    .replace(/(```|~~~)[\s\S]*?(?:\1|$)/g, ' ')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, ' ')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/^ {0,3}(?:#{1,6} |> ?|[-*+] |\d+\. )/gm, '')
    .replace(/\*\*|__|~~|`|\*|_/g, '')
    .replace(/\s+/g, ' ')
    .trim();
  const points = Array.from(text);
  if (points.length <= max) return text;
  return `${points.slice(0, max).join('').trimEnd()}…`;
}

const CJK_START = /^[\u3040-\u30ff\u3400-\u9fff\uac00-\ud7af\uf900-\ufaff]/;

export function avatarInitials(name: string): string {
  const trimmed = name.trim();
  if (!trimmed) return '';
  if (CJK_START.test(trimmed)) return Array.from(trimmed)[0]!;
  const words = trimmed.split(/[\s._@-]+/).filter(Boolean);
  const initials =
    words.length >= 2 ? Array.from(words[0]!)[0]! + Array.from(words[1]!)[0]! : Array.from(words[0] ?? '').slice(0, 2).join('');
  return initials.toUpperCase();
}

/** The text in the UI language, else the Chinese text, else any text there is. */
export function localizedText(text: LocalizedText | null | undefined): string {
  if (!text) return '';
  const wanted = uiLanguageOf(language()) === 'zh-CN' ? text['zh-CN'] : text.en;
  return wanted || text['zh-CN'] || Object.values(text).find((value) => !!value) || '';
}
