import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

async function freshTranslator() {
  vi.resetModules();
  return import('./translator');
}

beforeEach(() => localStorage.clear());
afterEach(() => localStorage.clear());

describe('translator', () => {
  test.each([
    ['nothing stored', null, 'zh-CN'],
    ['an unsupported language', 'fr', 'zh-CN'],
    ['English', 'en', 'en'],
  ])('starts with %s → %s', async (_name, stored, language) => {
    if (stored !== null) localStorage.setItem('corvane-locale', stored);
    const { translator, translatorReady, followLanguage } = await freshTranslator();
    await translatorReady;
    followLanguage();
    expect(translator.language).toBe(language);
    expect(document.documentElement.lang).toBe(language);
    expect(translator.t('common.error')).toBe(language === 'en' ? 'Something went wrong' : '出错了');
  });

  test('the English table is loaded on switching, and the switch shows only once it is there', async () => {
    const { translator, loadEveryLanguage } = await freshTranslator();
    expect(translator.hasResourceBundle('en', 'translation')).toBe(false);
    const shown: string[] = [];
    translator.on('languageChanged', () => shown.push(translator.t('common.error')));
    const switching = translator.changeLanguage('en');
    expect(translator.language).toBe('zh-CN');
    await switching;
    expect(shown).toEqual(['Something went wrong']);
    // Both tables for the signed-in pages, whatever the page's language.
    await translator.changeLanguage('zh-CN');
    await loadEveryLanguage();
    expect(translator.getFixedT('en')('common.error')).toBe('Something went wrong');
  });

  test('switching to English stores it and sets the window title', async () => {
    const { translator, followLanguage } = await freshTranslator();
    followLanguage();
    document.title = '';
    await translator.changeLanguage('en');
    expect(localStorage.getItem('corvane-locale')).toBe('en');
    expect(document.documentElement.lang).toBe('en');
    expect(document.title).toBe('VORN Corvane');
    expect(translator.t('common.error')).toBe('Something went wrong');
  });

  test.each([
    ['en', 1, '1 material'],
    ['en', 2, '2 materials'],
    ['en', 0, '0 materials'],
    ['zh-CN', 1, '共 1 种材料'],
    ['zh-CN', 2, '共 2 种材料'],
  ])('a count in %s agrees with its number: %i', async (language, count, text) => {
    const { translator } = await freshTranslator();
    await translator.changeLanguage(language);
    expect(translator.t('org.materialsCount', { count })).toBe(text);
  });

  test('a key missing in English shows the Chinese text; missing in both shows the key', async () => {
    const { translator } = await freshTranslator();
    translator.addResource('zh-CN', 'translation', 'common.onlyChinese', '只有中文');
    await translator.changeLanguage('en');
    expect(translator.t('common.onlyChinese')).toBe('只有中文');
    expect(translator.t('common.nowhere')).toBe('common.nowhere');
  });

  test.each([
    ['an absent parameter stays as written', {}, '{{title}} outputs.zip'],
    ['null gives the empty text', { title: null }, ' outputs.zip'],
    ['a parameter passed without a value gives the empty text', { title: undefined }, ' outputs.zip'],
    ['a list joins with commas', { title: ['a', 'b', 'c'] }, 'a,b,c outputs.zip'],
    ['a number in its decimal form', { title: 2.5 }, '2.5 outputs.zip'],
    ['markup stays text', { title: '<b>x</b>' }, '<b>x</b> outputs.zip'],
  ])('interpolation: %s', async (_name, params, expected) => {
    const { translator } = await freshTranslator();
    await translator.changeLanguage('en');
    expect(translator.t('job.outputsBundle', params)).toBe(expected);
  });
});

describe('a string table that cannot be loaded', () => {
  afterEach(() => vi.doUnmock('./strings/en'));

  async function translatorWithoutEnglish() {
    vi.resetModules();
    vi.doMock('./strings/en', () => {
      throw new Error('the chunk could not be fetched');
    });
    return import('./translator');
  }

  test('at start, with English stored: the page stays in Chinese, says so once, and keeps to it', async () => {
    localStorage.setItem('corvane-locale', 'en');
    const { translator, translatorReady, followLanguage, onLanguageUnavailable } = await translatorWithoutEnglish();
    await translatorReady;
    followLanguage();
    expect(translator.language).toBe('zh-CN');
    expect(document.documentElement.lang).toBe('zh-CN');
    expect(translator.t('common.error')).toBe('出错了');
    const told: string[] = [];
    const stop = onLanguageUnavailable((language) => told.push(language));
    expect(told).toEqual(['en']);
    stop();
  });

  test('on switching: the page goes back to the language it had, stores that, and says which failed', async () => {
    const { translator, followLanguage, onLanguageUnavailable } = await translatorWithoutEnglish();
    followLanguage();
    const told: string[] = [];
    onLanguageUnavailable((language) => told.push(language));
    await translator.changeLanguage('en');
    await vi.waitFor(() => expect(translator.language).toBe('zh-CN'), { timeout: 10_000 });
    expect(told).toEqual(['en']);
    expect(localStorage.getItem('corvane-locale')).toBe('zh-CN');
    expect(document.documentElement.lang).toBe('zh-CN');
    expect(translator.t('common.error')).toBe('出错了');
  });
});
