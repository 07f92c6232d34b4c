// The replies of the trial's quotation and check agents to a revision's comments: they say what
// the run changes, and decline by name what it does not.
import { describe, expect, it } from 'vitest';
import type { Carried } from '../revisionScript';
import { checkAnswer, quotationAnswer } from './revisionAnswers';

const en = (english: string) => english;
const comment = (text: string, target: string | null = null): Carried => ({ id: crypto.randomUUID(), text, target, files: [] });

describe('the quotation agent’s replies', () => {
  it.each<[string, Carried, string, string[], RegExp]>([
    ['a whole-job grade', comment('Quote everything in SUS304'), 'done', ['items'], /^Every item is quoted at SUS304\.$/],
    ['an item’s quantity, applied to all', comment('80 pcs of this one', 'item:A-1'), 'partial', ['items'], /quotes all items alike/],
    ['a thickness and a finish', comment('3 mm thick, powder coated'), 'partial', ['items'], /Not done: the finish/],
    ['nothing it does', comment('Add a discount for the customer'), 'declined', [], /^Not changed: the comment asks for no grade/],
  ])('%s', (_name, carried, status, changed, text) => {
    const [reply] = quotationAnswer(en)([carried], null).replies;
    expect(reply).toMatchObject({ comment: carried.id, status, changed });
    expect(reply!.text).toMatch(text);
  });
});

describe('the check agent’s replies', () => {
  it('declines every comment, saying the check is made again as the drawings are', () => {
    const replies = checkAnswer(en)([comment('thickness 3 mm'), comment('move the hole')], null).replies;
    expect(replies.map((reply) => [reply.status, reply.changed])).toEqual([['declined', []], ['declined', []]]);
  });
});
