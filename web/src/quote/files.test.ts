import { describe, expect, test } from 'vitest';
import type { JobArtifact } from '../data/records';
import { findQuotationOutputs, isQuotationDataName, issueText, quotationFileNames, revisionNumber } from './files';

const artifact = (name: string): JobArtifact => ({
  id: name,
  job_id: 'job-1',
  kind: 'output',
  name,
  storage_path: `job-1/output/${name}`,
  mime_type: null,
  size_bytes: 1,
  created_at: '2025-03-01T00:00:00Z',
});
const names = (...list: string[]) => list.map(artifact);

describe('findQuotationOutputs', () => {
  test('keeps the highest revision of each role, matching names case-insensitively', () => {
    const found = findQuotationOutputs(
      names('quotation.json', 'quotation-R2.json', 'QUOTATION-R10.JSON', 'quotation-R1.html', '报价单-R3.html',
        'cost-breakdown.html', '成本核算-R2.html', 'quotation-R4.xlsx'),
    );
    expect(found).toEqual({
      page: expect.objectContaining({ name: '报价单-R3.html' }),
      internal: expect.objectContaining({ name: '成本核算-R2.html' }),
      data: expect.objectContaining({ name: 'QUOTATION-R10.JSON' }),
      revision: 10,
    });
  });

  test('on equal numbers the first stays; without a data file the revision is 0', () => {
    const found = findQuotationOutputs(names('报价单.html', 'Quotation.HTML', 'notes.json', 'quotation-R2.json.bak'));
    expect(found.page?.name).toBe('报价单.html');
    expect([found.data, found.internal, found.revision]).toEqual([undefined, undefined, 0]);
    expect(findQuotationOutputs([])).toEqual({ revision: 0 });
  });

  test.each([
    ['quotation.json', true],
    ['Quotation-R3.json', true],
    ['quotation-R0.json', true],
    ['quotation-R007.json', true],
    ['quotation-R.json', false],
    ['my-quotation.json', false],
    ['quotation-R2.html', false],
    ['报价单-R2.json', false],
  ])('isQuotationDataName(%s) is %s', (name, expected) => {
    expect(isQuotationDataName(name)).toBe(expected);
  });
});

test.each([
  ['en', { client: 'quotation-R2.html', internal: 'cost-breakdown-R2.html', workbook: 'quotation-R2.xlsx', data: 'quotation-R2.json' }],
  ['zh-CN', { client: '报价单-R2.html', internal: '成本核算-R2.html', workbook: '报价单-R2.xlsx', data: 'quotation-R2.json' }],
  ['en-US', { client: '报价单-R2.html', internal: '成本核算-R2.html', workbook: '报价单-R2.xlsx', data: 'quotation-R2.json' }],
])('quotationFileNames for %s', (locale, expected) => {
  expect(quotationFileNames(locale, 2)).toEqual(expected);
});

test.each([
  ['QT-2024-0007-R2', 3, 'QT-2024-0007-R3'],
  ['QT-2024-0007', 1, 'QT-2024-0007-R1'],
  ['QT-1-R12', 13, 'QT-1-R13'],
  ['QT-R1-R2', 3, 'QT-R1-R3'],
  ['QT-R', 2, 'QT-R-R2'],
])('revisionNumber(%s, %i) is %s', (number, n, expected) => {
  expect(revisionNumber(number, n)).toBe(expected);
});

test('issueText follows the UI language: Chinese for every zh language, else English', () => {
  const issue = { 'zh-CN': '第 1 项：缺少材料', en: 'Item 1: no material', item: 0, path: null };
  expect(['zh-CN', 'zh-TW', 'zh', 'en', 'fr'].map((language) => issueText(issue, language))).toEqual([
    '第 1 项：缺少材料', '第 1 项：缺少材料', '第 1 项：缺少材料', 'Item 1: no material', 'Item 1: no material',
  ]);
});
