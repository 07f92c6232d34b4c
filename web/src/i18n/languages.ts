export const SUPPORTED_LANGUAGES = ['zh-CN', 'en'] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];

export const DEFAULT_LANGUAGE: Language = 'zh-CN';

/** Each language's name in its own language; never translated. */
export const LANGUAGE_NAMES: Record<Language, string> = {
  'zh-CN': '简体中文',
  en: 'English',
};

/** Local-storage key of the chosen language, kept as plain text (not JSON). */
export const LOCALE_STORAGE_KEY = 'corvane-locale';

export function isSupportedLanguage(value: unknown): value is Language {
  return (SUPPORTED_LANGUAGES as readonly unknown[]).includes(value);
}

/** The stored language when it is one we support, else the default. */
export function storedLanguage(): Language {
  try {
    const value = localStorage.getItem(LOCALE_STORAGE_KEY);
    return isSupportedLanguage(value) ? value : DEFAULT_LANGUAGE;
  } catch {
    return DEFAULT_LANGUAGE;
  }
}

/**
 * The one rule for choices made outside the tables (menus, localized texts, report
 * languages): anything starting with "zh" is Chinese, everything else English.
 */
export function uiLanguageOf(language: string | undefined): Language {
  return language?.startsWith('zh') ? 'zh-CN' : 'en';
}
