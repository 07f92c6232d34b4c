// The replies of the trial's quotation and check agents to a revision's comments: they say what
// the run changes, and decline by name what it does not.
import { describe, expect, it } from 'vitest';
import type { Row } from '../db';
import type { Carried, RevisedItems } from '../revisionScript';
import { checkAnswer, quotationAnswer } from './revisionAnswers';

const en = (english: string) => english;
const zh = (_english: string, chinese: string) => chinese;
const comment = (text: string, target: string | null = null): Carried => ({ id: crypto.randomUUID(), text, target, files: [] });
/** Two items as the quotation run writes them, both in one material. */
const items = (grade: string, thickness: number, quantities: [number, number] = [10, 20]): Row[] =>
  (['A-1', 'A-2'] as const).map((no, i) => ({ name: no.toLowerCase(), drawing_no: no, material: `${grade} ${thickness}mm`, quantity: quantities[i], sheet_parts: [{ material: grade, thickness_mm: thickness, qty: 1 }] }));
const revised = (before: Row[], after: Row[]): RevisedItems => ({ before, after });
const Q235 = items('Q235', 2);

describe('the quotation agent’s replies', () => {
  it.each<[string, Carried, RevisedItems | null, string, string[], RegExp]>([
    ['a whole-job grade', comment('Quote everything in SUS304'), revised(Q235, items('SUS304', 2)), 'done', ['items'], /^Every item is quoted at SUS304\.$/],
    ['an item’s quantity, applied to all', comment('80 pcs of this one', 'item:A-1'), revised(Q235, items('Q235', 2, [80, 80])), 'partial', ['items'], /quotes all items alike/],
    ['a thickness and a finish', comment('3 mm thick, powder coated'), revised(Q235, items('Q235', 3)), 'partial', ['items'], /Not done: the finish/],
    ['nothing it does', comment('Add a discount for the customer'), revised(Q235, Q235), 'declined', [], /^Not changed: the comment asks for no grade/],
    // Asked values every item already held change nothing, and are not claimed as changes.
    ['a grade every item already had', comment('Quote everything in Q235'), revised(Q235, Q235), 'done', [], /^Already quoted at Q235: every item\.$/],
    ['an item’s quantity every item already had', comment('20 pcs', 'item:A-1'), revised(items('Q235', 2, [20, 20]), items('Q235', 2, [20, 20])), 'done', [], /^Already quoted at 20 pcs: every item\.$/],
    ['a held grade and a finish', comment('Q235, powder coated'), revised(Q235, Q235), 'partial', [], /^Already quoted at Q235: every item\. Not done: the finish/],
    ['a held grade with a new quantity', comment('Q235, 50 pcs'), revised(Q235, items('Q235', 2, [50, 50])), 'done', ['items'], /^Every item is quoted at Q235, 50 pcs\.$/],
    ['a quotation that had no items', comment('Quote everything in Q235'), revised([], Q235), 'done', ['items'], /^Every item is quoted at Q235\.$/],
    // A value the new quotation does not hold (a later comment asked another) is not claimed.
    ['a grade the new quotation does not hold', comment('Quote everything in SUS304'), revised(Q235, Q235), 'declined', [], /^Not changed: no item is quoted at SUS304\.$/],
    ['a grade only some items hold', comment('SUS304'), revised(Q235, [items('SUS304', 2)[0]!, Q235[1]!]), 'partial', ['items'], /^Changed to SUS304: A-1\. Not changed: A-2\.$/],
    ['a run that wrote no quotation', comment('Quote everything in SUS304'), null, 'declined', [], /^Not changed: no item is quoted at SUS304\.$/],
  ])('%s', (_name, carried, revisedItems, status, changed, text) => {
    const [reply] = quotationAnswer(en)([carried], null, revisedItems).replies;
    expect(reply).toMatchObject({ comment: carried.id, status, changed });
    expect(reply!.text).toMatch(text);
  });

  it('says in Chinese what every item already held', () => {
    const [reply] = quotationAnswer(zh)([comment('全部按 Q235 报价')], null, revised(Q235, Q235)).replies;
    expect(reply).toMatchObject({ status: 'done', changed: [], text: '原本就按Q235报价：所有项目。' });
  });
});

describe('the check agent’s replies', () => {
  it('declines every comment, saying the check is made again as the drawings are', () => {
    const replies = checkAnswer(en)([comment('thickness 3 mm'), comment('move the hole')], null).replies;
    expect(replies.map((reply) => [reply.status, reply.changed])).toEqual([['declined', []], ['declined', []]]);
  });
});
