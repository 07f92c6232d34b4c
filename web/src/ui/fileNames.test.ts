import { describe, expect, it } from 'vitest';
import { DOWNLOAD_NAME_MAX, downloadFileName, isArchiveName, numberedNames, storageSafeName } from './fileNames';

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

  it('caps a long name at 200 UTF-16 units and keeps its extension', () => {
    const capped = downloadFileName(`${'名'.repeat(250)}.xlsx`);
    expect(capped).toHaveLength(DOWNLOAD_NAME_MAX);
    expect(capped.endsWith('名.xlsx')).toBe(true);
  });

  it('never leaves half a surrogate pair when it cuts', () => {
    const capped = downloadFileName(`a${'😀'.repeat(150)}.pdf`);
    expect(capped.endsWith('😀.pdf')).toBe(true);
    expect(capped.length).toBeLessThanOrEqual(DOWNLOAD_NAME_MAX);
    expect(capped).not.toMatch(/[\ud800-\udbff](?![\udc00-\udfff])/);
  });

  it('cuts a name whose extension alone is too long as a whole', () => {
    expect(downloadFileName(`a.${'x'.repeat(300)}`)).toBe(`a.${'x'.repeat(DOWNLOAD_NAME_MAX - 2)}`);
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
