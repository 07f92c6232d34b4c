// The entries of the change list beside a quotation compare, read from the forward changes.
import type { ChangeEntry, ChangeLine } from '../../compare';
import { RATE_SCOPES } from '../fields';
import { changeLines, changePathLabel, describeChangePath, type EntryLine, type LabelTranslate } from '../quoteChangeLines';
import { levelTextKey, printedPair, type QuotationChangeEntry, type QuotationChanges, type QuotationSide } from '../quoteChanges';
import type { PrintedLookup } from './printedLookup';

export interface EntryTexts {
  t: (key: string, options?: Record<string, unknown>) => string;
  /** The text of the first key that exists, else the fallback. */
  translate: LabelTranslate;
}

export interface EntrySides {
  a: QuotationSide;
  b: QuotationSide;
  forward: QuotationChanges;
  named: boolean;
  /** What the older and the newer version print at a path. */
  printedA: PrintedLookup;
  printedB: PrintedLookup;
  /** Whether either version's documents show a path as a percentage. */
  percent: (path: string) => boolean;
}

const isRate = (key: string) => Object.prototype.hasOwnProperty.call(RATE_SCOPES, key);
const IMAGE = /^data:image\//i;

function entryTitle(entry: QuotationChangeEntry, sides: EntrySides, texts: EntryTexts): string {
  if (entry.kind === 'item') {
    return entry.pathB === undefined ? entry.label : texts.t('compare.item', { n: (entry.item ?? 0) + 1, name: entry.label });
  }
  if (entry.kind === 'total') return texts.t('compare.totals');
  const doc = entry.pathB === undefined ? sides.a.doc : sides.b.doc;
  return changePathLabel(describeChangePath(entry.key, doc, isRate), texts.translate);
}

function lineOf(line: EntryLine, sides: EntrySides, texts: EntryTexts): ChangeLine {
  const label = (path: string) => changePathLabel(describeChangePath(path, sides.b.doc, isRate), texts.translate);
  if ('more' in line) return { kind: 'more', count: line.count };
  if ('added' in line) return { kind: 'added', text: label(line.path) };
  if ('removed' in line) return { kind: 'removed', text: line.row.text };
  const { key, change } = line;
  const pathA = sides.forward.aPaths.get(key) ?? key;
  const shownA = sides.printedA(pathA);
  const shownB = sides.printedB(key);
  if ([shownA, shownB, change.before, change.after].some((text) => text !== undefined && IMAGE.test(text))) return { kind: 'changed', label: label(key) };
  const level = (value: string) => {
    const textKey = levelTextKey(key, value);
    return textKey ? texts.t(textKey) : value;
  };
  let before = level(change.before);
  let after = level(change.after);
  try {
    [before, after] = printedPair({ ...change, before, after }, shownA, shownB, sides.percent(key) || sides.percent(pathA));
  } catch {
    // The texts stay as they are.
  }
  return { kind: 'value', label: label(key), before, after, words: change.words };
}

export function changeEntries(sides: EntrySides, texts: EntryTexts): ChangeEntry[] {
  return sides.forward.entries.map((entry) => ({
    title: entryTitle(entry, sides, texts),
    tag: entry.kind === 'item' ? (entry.pathA === undefined ? 'added' : entry.pathB === undefined ? 'removed' : undefined) : undefined,
    madeBy: sides.named ? entry.madeBy : undefined,
    lines: changeLines(entry, sides.forward).map((line) => lineOf(line, sides, texts)),
  }));
}

/**
 * How many changes the list tells, as its reader counts them: every line of an entry, the
 * changes behind its "n more" line, and an added or removed item (an entry without lines) as one.
 */
export function changeCount(entries: readonly ChangeEntry[]): number {
  let count = 0;
  for (const { lines } of entries) count += Math.max(1, lines.reduce((sum, line) => sum + (line.kind === 'more' ? line.count : 1), 0));
  return count;
}
