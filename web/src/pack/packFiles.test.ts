import { expect, test } from 'vitest';
import { companionName } from './packFiles';

test.each([
  ['the Chinese name first', ['process-cards.html', '工艺卡.html'], '工艺卡.html'],
  ['the English name when it is the only one', ['process-cards.html'], 'process-cards.html'],
  ['none when neither exists', ['cards.html'], null],
])('companionName: %s', (_, names, found) => {
  expect(companionName('processCards', (name) => names.includes(name))).toBe(found);
});
