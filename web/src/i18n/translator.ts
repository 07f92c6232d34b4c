import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import { STRINGS_ZH_CN } from './strings/zh-CN';
import { STRINGS_EN } from './strings/en';
import { DEFAULT_LANGUAGE, LOCALE_STORAGE_KEY, SUPPORTED_LANGUAGES, storedLanguage } from './languages';

/** The one translation instance of the page; React screens reach it through the binding. */
export const translator = i18next.createInstance();

translator.use(initReactI18next).init({
  initAsync: false,
  resources: {
    'zh-CN': { translation: STRINGS_ZH_CN },
    en: { translation: STRINGS_EN },
  },
  lng: storedLanguage(),
  fallbackLng: DEFAULT_LANGUAGE,
  supportedLngs: [...SUPPORTED_LANGUAGES],
  // Texts are rendered as text, never as markup, so values go in as they are.
  interpolation: { escapeValue: false },
  returnNull: false,
  returnEmptyString: true,
  showSupportNotice: false,
});

/** Sets the document's language and the window title (which follows document.title). */
export function applyDocumentLanguage(language: string): void {
  document.documentElement.lang = language;
  document.title = translator.t('app.fullName', { lng: language });
}

let languageFollowed = false;

/** Applies the current language once and, on every later change, stores it and applies it again. */
export function followLanguage(): void {
  applyDocumentLanguage(translator.language);
  if (languageFollowed) return;
  languageFollowed = true;
  translator.on('languageChanged', (language) => {
    try {
      localStorage.setItem(LOCALE_STORAGE_KEY, language);
    } catch {
      // A page without storage still switches; the choice just does not persist.
    }
    applyDocumentLanguage(language);
  });
}
