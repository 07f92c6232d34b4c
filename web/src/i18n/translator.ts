import i18next, { type BackendModule } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { STRINGS_ZH_CN, type StringTable } from './strings/zh-CN';
import { DEFAULT_LANGUAGE, LOCALE_STORAGE_KEY, SUPPORTED_LANGUAGES, storedLanguage } from './languages';

// The default language's table is every key's fallback and comes with the page. The others are
// modules of their own, loaded the first time they are asked for: at start when one is the
// stored language, on switching (the switch shows once the table is there), and with the
// signed-in routes.
const LATER_TABLES = new Map<string, () => Promise<StringTable>>([
  ['en', () => import('./strings/en').then((module) => module.STRINGS_EN)],
]);

const laterTables: BackendModule = {
  type: 'backend',
  init: () => undefined,
  read: (language, _namespace, callback) => {
    const load = LATER_TABLES.get(language);
    if (!load) return callback(null, {});
    load().then(
      (table) => callback(null, table),
      (error: unknown) => callback(error as Error, null),
    );
  },
};

/** The one translation instance of the page; React screens reach it through the binding. */
export const translator = i18next.createInstance();

// A table that cannot be loaded must not leave the page reporting a language whose texts it
// does not have (i18next takes the language anyway and shows every text from the fallback): the
// page goes back to the last language it had whole, and whoever listens is told which one failed.
const failedTables = new Set<string>();
let languageInUse: string = DEFAULT_LANGUAGE;
const unavailableListeners = new Set<(language: string) => void>();
const unheard: string[] = [];
// Settles once the page is back in a language of its own, after the change that failed ends.
let goingBack: Promise<unknown> = Promise.resolve();

translator.on('failedLoading', (language: string) => failedTables.add(language));
translator.on('languageChanged', (language: string) => {
  if (!failedTables.delete(language)) {
    languageInUse = language;
    return;
  }
  goingBack = Promise.resolve().then(() => translator.changeLanguage(languageInUse));
  if (unavailableListeners.size === 0) unheard.push(language);
  for (const listener of unavailableListeners) listener(language);
});

/**
 * Calls `listener` with each language whose table could not be loaded, the page staying in the
 * language it had; one that failed before anyone listened (at start) is told at once.
 */
export function onLanguageUnavailable(listener: (language: string) => void): () => void {
  unavailableListeners.add(listener);
  for (const language of unheard.splice(0)) listener(language);
  return () => unavailableListeners.delete(listener);
}

/**
 * Settles once the starting language's table is there, or, when it cannot be loaded, once the
 * page is back in the default language; the boot renders after it.
 */
export const translatorReady: Promise<unknown> = translator
  .use(laterTables)
  .use(initReactI18next)
  .init({
    initAsync: false,
    resources: { 'zh-CN': { translation: STRINGS_ZH_CN } },
    partialBundledLanguages: true,
    lng: storedLanguage(),
    fallbackLng: DEFAULT_LANGUAGE,
    supportedLngs: [...SUPPORTED_LANGUAGES],
    // Texts are rendered as text, never as markup, so values go in as they are.
    interpolation: { escapeValue: false },
    returnNull: false,
    returnEmptyString: true,
    showSupportNotice: false,
  })
  .then(() => goingBack);

/** Loads every language's table, for screens that write texts in a language other than the page's. */
export function loadEveryLanguage(): Promise<void> {
  return translator.loadLanguages([...SUPPORTED_LANGUAGES]);
}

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
