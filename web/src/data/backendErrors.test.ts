import { describe, expect, test } from 'vitest';
import { ERROR_CODES, hasErrorCode, isStorageRefused } from './backendErrors';

describe('backend errors', () => {
  test.each([
    [{ code: 'PT409' }, ERROR_CODES.pricingChanged, true],
    [{ code: '42883' }, ERROR_CODES.procedureMissing, true],
    [{ code: 'PGRST205' }, ERROR_CODES.tableMissing, true],
    [{ code: 23505 }, ERROR_CODES.uniqueViolation, true],
    [{ code: '23505' }, ERROR_CODES.invalidArguments, false],
    [{ message: 'no code' }, ERROR_CODES.rowGone, false],
    [null, ERROR_CODES.rowGone, false],
  ])('hasErrorCode(%o, %o) is %s', (error, codes, expected) => {
    expect(hasErrorCode(error, codes)).toBe(expected);
  });

  test.each([
    [{ status: 403 }, true],
    [{ statusCode: '403' }, true],
    [{ message: 'new row violates Row-Level Security policy' }, true],
    [{ status: 404, message: 'Object not found' }, false],
    ['403', false],
    [undefined, false],
  ])('isStorageRefused(%o) is %s', (error, expected) => {
    expect(isStorageRefused(error)).toBe(expected);
  });
});
