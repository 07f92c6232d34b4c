import { describe, expect, test } from 'vitest';
import { translator } from '../i18n/translator';
import { commentHeadline, isPackAgent, openVersionBlock, reviewInputComment, stripReviewPrefix } from './revisions';

const COMMENT = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c2d';

describe('comment files of a revision', () => {
  test.each([
    [`_review/${COMMENT}/snapshot.png`, 'snapshot.png', COMMENT],
    [`_review/${COMMENT}/sub/photo.jpg`, 'sub/photo.jpg', COMMENT],
    [`_review/${COMMENT.toUpperCase()}/a.txt`, 'a.txt', COMMENT.toUpperCase()],
    // Not a comment's folder: kept as it is.
    ['_review/short-id/a.txt', '_review/short-id/a.txt', null],
    [`_redo/${COMMENT}/pack.json`, `_redo/${COMMENT}/pack.json`, null],
    [`notes/_review/${COMMENT}/a.txt`, `notes/_review/${COMMENT}/a.txt`, null],
    [`_review/${COMMENT}`, `_review/${COMMENT}`, null],
  ])('%s shows as %s, carried by %s', (name, shown, comment) => {
    expect(stripReviewPrefix(name)).toBe(shown);
    expect(reviewInputComment(name)).toBe(comment);
  });

  test.each([
    ['  The bend radius\nis too small', 'The bend radius'],
    ['\n\n  second line first  \nthird', 'second line first'],
    ['windows line\r\nnext', 'windows line'],
    ['a'.repeat(40), 'a'.repeat(40)],
    ['b'.repeat(41), `${'b'.repeat(39)}…`],
    // Clipped by code points: a character beyond the basic plane counts once.
    ['😀'.repeat(41), `${'😀'.repeat(39)}…`],
    ['   ', ''],
  ])('the headline of %j is %j', (text, headline) => {
    expect(commentHeadline(text)).toBe(headline);
  });
});

test.each([
  ['tobin', true],
  ['tavelo', false],
  [null, false],
  ['', false],
])('isPackAgent(%j) is %s', (agent, pack) => {
  expect(isPackAgent(agent)).toBe(pack);
});

describe('openVersionBlock', () => {
  const t = translator.getFixedT('en');
  const version = (n: number, status: string) => ({ id: `v${n}`, revision_of: 'root', revision_no: n, status: status as never });
  test.each([
    [[], null],
    [[version(1, 'succeeded'), version(2, 'failed')], null],
    [[version(1, 'succeeded'), version(2, 'draft')], 'R2 is not submitted: open R2 in the version bar and delete it, then submit'],
    [[version(1, 'running'), version(2, 'cancelled')], 'Working on R1: finish or cancel it first'],
    [[version(1, 'queued'), version(3, 'draft')], 'R3 is not submitted: open R3 in the version bar and delete it, then submit'],
  ])('%j', (versions, text) => {
    expect(openVersionBlock(versions, t)).toBe(text);
  });
});
