import { expect, test } from 'vitest';
import { visibleOutputs } from './visibleOutputs';

const NAMES = ['pack.json', 'revision.json', 'library.json', 'parts/library.json', 'quotation.json', 'Quotation-R2.JSON', '报价单.html'];
const shown = (agent: string | null) => visibleOutputs(agent, NAMES.map((name) => ({ name }))).map((output) => output.name);

test.each([
  ['tobin', ['pack.json', 'parts/library.json', 'quotation.json', 'Quotation-R2.JSON', '报价单.html']],
  ['tavelo', ['pack.json', 'parts/library.json', '报价单.html']],
  // A custom job shows everything it wrote.
  [null, NAMES],
])('what users see of a %s job', (agent, names) => {
  expect(shown(agent)).toEqual(names);
});
