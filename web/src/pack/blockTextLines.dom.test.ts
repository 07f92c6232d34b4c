// A process card read as lines of text, for diffing two versions of it line by line.
import { describe, expect, it } from 'vitest';
import { packVersions } from '../../tests/packFixture';
import { blockTextLines } from './blockTextLines';
import { processCardText } from './PackTextCompare';

const linesOf = (html: string) => {
  const body = document.createElement('div');
  body.innerHTML = html;
  return blockTextLines(body);
};

describe('blockTextLines', () => {
  it.each([
    { case: 'blocks end lines', html: '<h2>P-1 Bracket</h2><p>Q235 2 mm</p>', lines: ['P-1 Bracket', 'Q235 2 mm'] },
    { case: 'inline elements run on', html: '<p><strong>Q235</strong> <em>2</em> mm<sub>x</sub></p>', lines: ['Q235 2 mmx'] },
    { case: 'a break ends the line', html: '<p>one<br>two</p>', lines: ['one', 'two'] },
    { case: 'cells stand apart by a space', html: '<table><tr><th>Step</th><td>Cut</td><td>Bend</td></tr></table>', lines: ['Step Cut Bend'] },
    { case: 'definitions stand apart by a space', html: '<dl><dt>Material</dt><dd>Q235</dd></dl>', lines: ['Material Q235'] },
    { case: 'images are skipped and white space collapses', html: '<p>  a <img src="x.png">\n\n  b  </p><div>   </div>', lines: ['a b'] },
    { case: 'list items are lines of their own', html: '<ol><li>Laser cutting</li><li>Bending</li></ol>', lines: ['Laser cutting', 'Bending'] },
    { case: 'text around a block', html: 'before<div>inside</div>after', lines: ['before', 'inside', 'after'] },
  ])('$case', ({ html, lines }) => {
    expect(linesOf(html)).toEqual(lines);
  });
});

describe('processCardText', () => {
  const { r0, r2 } = packVersions();
  const ids = new Set(['P-1', 'P-2', 'P-3', 'P-4', 'P-5', 'P-6', 'W-1']);
  it('reads one part card as lines, without the style', () => {
    expect(processCardText(r0['process-cards.html'], 'P-2', 1, ids)).toBe('P-2 Bracket\nQ235 2 mm\nLaser cutting\nBending');
    expect(processCardText(r2['process-cards.html'], 'P-2', 1, ids)).toBe('P-2 Bracket\nQ235 2 mm\nLaser cutting\nBending at 90°');
  });

  it('gives nothing for a part the cards leave out', () => {
    expect(processCardText(r2['process-cards.html'], 'P-3', 9, ids)).toBeNull();
  });
});
