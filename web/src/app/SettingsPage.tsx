import { IxSelect, IxSelectItem } from '@siemens/ix-react';
import { useTranslation } from 'react-i18next';
import { LANGUAGE_NAMES, SUPPORTED_LANGUAGES, uiLanguageOf } from '../i18n/languages';
import { UpdatesPanel } from '../updates/UpdatesPanel';

/** The user's personal settings. */
export function SettingsPage() {
  const { t, i18n } = useTranslation();
  return (
    <section>
      <label htmlFor="settings-lang-select">{t('settings.language')}</label>
      <IxSelect
        id="settings-lang-select"
        value={uiLanguageOf(i18n.language)}
        onValueChange={(event) => void i18n.changeLanguage(String(event.detail))}
      >
        {SUPPORTED_LANGUAGES.map((language) => (
          <IxSelectItem key={language} value={language} label={LANGUAGE_NAMES[language]} />
        ))}
      </IxSelect>
      <UpdatesPanel />
    </section>
  );
}
