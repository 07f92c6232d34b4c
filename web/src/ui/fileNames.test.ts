import { describe, expect, it } from 'vitest';
import { versionFileName, DOWNLOAD_NAME_MAX_BYTES, downloadFileName, isArchiveName, numberedNames, storageSafeName } from './fileNames';

describe('storageSafeName', () => {
  it.each([
    ['报价单 rev2 (final).xlsx', 'rev2_final.xlsx'],
    ['报价单.pdf', 'file.pdf'],
    ['.hidden', 'hidden'],
    ['x.tar.gz', 'x.tar.gz'],
    ['a..b.STEP', 'a..b.STEP'],
    ['__a  b__.txt', 'a_b.txt'],
    ['ｆｕｌｌ.ｐｄｆ', 'full.pdf'],
    ['a.tóolongextension-with-more-than-twenty', 'a.tolongextensionwith'],
    ['', 'file'],
  ])('%j gives %j', (name, safe) => {
    expect(storageSafeName(name)).toBe(safe);
  });

  it('cuts the stem to 120 characters and keeps the extension', () => {
    expect(storageSafeName(`${'a'.repeat(300)}.dxf`)).toBe(`${'a'.repeat(120)}.dxf`);
  });
});

describe('downloadFileName', () => {
  it.each([
    ['report.pdf', 'report.pdf'],
    ['a/b:c.txt', 'b_c.txt'],
    ['dir\\sub\\x?.dxf', 'x_.dxf'],
    ['...', 'download'],
    ['', 'download'],
    ['.env', 'env'],
    ['  spaced name.txt  ', 'spaced name.txt'],
    ['tab\there.txt', 'tab_here.txt'],
    ['a<b>c|d"e*f.md', 'a_b_c_d_e_f.md'],
    // C1 controls and DEL
    ['x\u007fy\u0085z\u009f.txt', 'x_y_z_.txt'],
    // bidirectional controls must not disguise the real extension
    ['report\u202Efdp.exe', 'report_fdp.exe'],
    ['a\u200e\u200f\u2066\u2069\u061c.txt', 'a_____.txt'],
    // trailing dots and spaces are dropped by Windows; drop them ourselves
    ['notes. . .', 'notes'],
    ['notes.txt. ', 'notes.txt'],
    // device names, with or without an extension, in any case
    ['CON', '_CON'],
    ['nul.txt', '_nul.txt'],
    ['Com1.tar.gz', '_Com1.tar.gz'],
    ['LPT9', '_LPT9'],
    ['aux', '_aux'],
    ['COM10.txt', 'COM10.txt'],
    ['CONSOLE.txt', 'CONSOLE.txt'],
    ['lpt0', 'lpt0'],
  ])('%j gives %j', (name, safe) => {
    expect(downloadFileName(name)).toBe(safe);
  });

  const bytes = (text: string) => new TextEncoder().encode(text).length;

  // A name holds 255 bytes on Linux: 123 Chinese characters are 363 of them.
  it.each([
    ['the 123-character Chinese name', `${'报价单'.repeat(40)}.md`, `${'报价单'.repeat(28)}.md`],
    ['a name of emoji, never halved', `a${'😀'.repeat(150)}.pdf`, `a${'😀'.repeat(62)}.pdf`],
    ['a name whose extension alone is too long, cut as a whole', `a.${'x'.repeat(300)}`, `a.${'x'.repeat(253)}`],
    ['a name of 255 bytes, kept', `${'名'.repeat(83)}ab.pdf`, `${'名'.repeat(83)}ab.pdf`],
  ])('caps %s at 255 UTF-8 bytes, keeping the extension', (_case, name, capped) => {
    expect(downloadFileName(name)).toBe(capped);
    expect(bytes(capped)).toBeLessThanOrEqual(DOWNLOAD_NAME_MAX_BYTES);
  });
});

describe('versionFileName', () => {
  it.each([
    ['the cut list of R2', 'Bracket', 2, '下料清单.xlsx', 'Bracket - 下料清单-R2.xlsx'],
    ['a file of R0, in a folder', 'Bracket', 0, 'flats/p1.dxf', 'Bracket - p1.dxf'],
    ['a name without an extension', '支架', 1, 'README', '支架 - README-R1'],
    ['a task without a title', '  ', 3, 'offer.pdf', 'offer-R3.pdf'],
  ])('%s', (_case, title, revision, name, saved) => {
    expect(versionFileName(title, revision, name)).toBe(saved);
  });
});

describe('numberedNames', () => {
  it.each([
    ['report.pdf', ['report.pdf', 'report (2).pdf', 'report (3).pdf']],
    ['env', ['env', 'env (2)', 'env (3)']],
    ['x.tar.gz', ['x.tar.gz', 'x.tar (2).gz', 'x.tar (3).gz']],
  ])('%j', (name, names) => {
    expect([...numberedNames(name, 3)]).toEqual(names);
  });

  it('shortens the stem so that a numbered name still fits in 255 bytes', () => {
    const name = `${'报价单'.repeat(28)}.md`;
    const numbered = [...numberedNames(name, 1000)].slice(1);
    expect(numbered.every((each) => new TextEncoder().encode(each).length <= DOWNLOAD_NAME_MAX_BYTES)).toBe(true);
    expect(numbered[0]).toBe(`${'报价单'.repeat(27)}报 (2).md`);
    expect(new Set(numbered).size).toBe(999);
  });

  it('ends after the given count', () => {
    const all = [...numberedNames('a.txt', 1000)];
    expect(all).toHaveLength(1000);
    expect(all.at(-1)).toBe('a (1000).txt');
  });
});

describe('isArchiveName', () => {
  it.each([
    ['bundle.zip', true],
    ['Bundle.ZIP', true],
    ['m.7z', true],
    ['m.rar', true],
    ['src.tar', true],
    ['src.TAR.GZ', true],
    ['src.tgz', true],
    ['src.tar.bz2', true],
    ['src.tbz2', true],
    ['src.tar.xz', true],
    ['src.txz', true],
    ['notes.gz', false],
    ['zip', false],
    ['part.step', false],
  ])('%j is %s', (name, expected) => {
    expect(isArchiveName(name)).toBe(expected);
  });
});
