// A language whose string table could not be loaded: the page stayed in the language it had
// (the translator went back to it), and says so once, in that language.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { LANGUAGE_NAMES, isSupportedLanguage } from '../i18n/languages';
import { onLanguageUnavailable } from '../i18n/translator';

/** Shows the notice of a language that could not be loaded; renders nothing. */
export function LanguageNotice() {
  const { t } = useTranslation();
  useEffect(
    () =>
      onLanguageUnavailable((language) => {
        const name = isSupportedLanguage(language) ? LANGUAGE_NAMES[language] : language;
        void import('../ui/toast').then(({ showNoticeToast }) => showNoticeToast('warning', t('settings.languageUnavailable', { language: name })));
      }),
    [t],
  );
  return null;
}
