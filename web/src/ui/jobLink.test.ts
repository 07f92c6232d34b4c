import { describe, expect, test } from 'vitest';
import { jobLink } from './jobLink';

const ID = '0c9a3e52-7d1b-4f6e-9a2c-5b8d1e4f7a30';

describe('jobLink', () => {
  test.each([
    ['a job id', ID, `/jobs/${ID}`],
    ['a job id in capitals', ID.toUpperCase(), `/jobs/${ID.toUpperCase()}`],
    ['a way out of the jobs', '../settings', null],
    ['a job id with more after it', `${ID}/../../settings`, null],
    ['a job id with a query', `${ID}?tab=files`, null],
    ['a job id on a second line', `${ID}\nx`, null],
    ['an empty id', '', null],
    ['no id', null, null],
  ])('%s', (_case, id, link) => {
    expect(jobLink(id)).toBe(link);
  });
});
