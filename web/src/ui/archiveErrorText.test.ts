import { describe, expect, it } from 'vitest';
import { ArchiveError } from '../data/archives';
import { archiveErrorText } from './archiveErrorText';

describe('archiveErrorText', () => {
  const translate = (key: string) => `<${key}>`;
  it.each([
    [new (class extends Error {})('boom'), 'boom'],
    ['plain text', 'plain text'],
  ])('other errors show their own text: %s', (error, text) => {
    expect(archiveErrorText(translate, error)).toBe(text);
  });

  it.each(['encrypted', 'tooMany', 'tooLarge', 'notFound', 'sizeUnknown'] as const)('%s has its own text', (code) => {
    expect(archiveErrorText(translate, new ArchiveError(code))).toBe(`<archive.${code}>`);
  });
});
