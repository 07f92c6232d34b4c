import { describe, expect, test } from 'vitest';
import { applyBrand, applyCompany, companyBrand } from './company';
import type { Pricing, Supplier } from './records';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

const pricing = (): Pricing => ({
  vat_rate: 0.13,
  supplier: { business: 'old', name: 'Old Co', name_en: 'Old Co Ltd', address: 'Old Road', phone: '1', logo: PNG },
});

describe('companyBrand', () => {
  test.each([
    ['null', null, null],
    ['blank texts', { name: '  ', name_en: '', logo: '' }, null],
    ['trimmed texts', { name: ' 示例 ', name_en: ' Example ' }, { name: '示例', name_en: 'Example', logo: '' }],
    ['a logo that is not an image data URL', { name: 'A', logo: 'https://example.invalid/logo.png' }, { name: 'A', name_en: '', logo: '' }],
    ['an SVG logo', { logo: 'data:image/svg+xml;base64,PHN2Zz4=' }, null],
    ['only a JPEG logo', { logo: ' data:image/jpeg;base64,/9j/ ' }, { name: '', name_en: '', logo: 'data:image/jpeg;base64,/9j/' }],
    ['a name that is not text', { name: 7, name_en: 'E' }, { name: '', name_en: 'E', logo: '' }],
  ])('%s', (_name, record, expected) => {
    expect(companyBrand(record)).toEqual(expected);
  });

  test('names are cut to 200 code points, counting characters beyond the basic plane once', () => {
    const brand = companyBrand({ name: '𠀋'.repeat(250) });
    expect(Array.from(brand!.name)).toHaveLength(200);
  });
});

test.each([
  ['a name and an English name', { name: 'N', name_en: 'E', logo: '' }, { name: 'N', name_en: 'E', logo: PNG }],
  ['only an English name', { name: '', name_en: 'E', logo: '' }, { name: 'E', name_en: '', logo: PNG }],
  ['only a logo', { name: '', name_en: '', logo: 'data:image/webp;base64,UklG' }, { name: 'Old Co', name_en: 'Old Co Ltd', logo: 'data:image/webp;base64,UklG' }],
])('applyBrand with %s', (_name, brand, expected) => {
  const supplier: Supplier = { name: 'Old Co', name_en: 'Old Co Ltd', logo: PNG };
  applyBrand(supplier, brand);
  expect(supplier).toEqual(expected);
});

describe('applyCompany', () => {
  test('the organisation\'s profile replaces the supplier, the job\'s snapshot wins for name and logo', () => {
    const given = pricing();
    const result = applyCompany(
      given,
      { name: ' 示例钣金 ', name_en: 'Example', address: ' Road 1 ', phone: 12, business: ' 钣金 ', logo: PNG },
      { name: 'Snapshot Co', logo: 'data:image/webp;base64,UklG' },
    );
    expect(result.supplier).toEqual({
      business: '钣金',
      name: 'Snapshot Co',
      name_en: '',
      address: 'Road 1',
      contact: '',
      phone: '',
      email: '',
      website: '',
      tax_id: '',
      bank: '',
      bank_account: '',
      logo: 'data:image/webp;base64,UklG',
    });
    expect(given).toEqual(pricing());
    expect(result.vat_rate).toBe(0.13);
  });

  test('an organisation company with only business changes only business', () => {
    expect(applyCompany(pricing(), { business: ' 激光切割 ' }, null).supplier).toEqual({ ...pricing().supplier, business: '激光切割' });
    expect(applyCompany(pricing(), null, null).supplier).toEqual({ ...pricing().supplier, business: '' });
  });

  test('a job snapshot with only a logo replaces only the logo', () => {
    const logo = 'data:image/jpeg;base64,/9j/';
    expect(applyCompany(pricing(), { business: 'old' }, { logo }).supplier).toEqual({ ...pricing().supplier, logo });
  });

  test('a pricing without a supplier gets one', () => {
    expect(applyCompany({}, { name: 'N' }, null).supplier).toMatchObject({ name: 'N', business: '', logo: '' });
  });
});
