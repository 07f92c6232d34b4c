import { IxButton, IxDivider, IxInput, IxSelect, IxSelectItem } from '../ui/kit';
import { useAtomValue, useSetAtom } from 'jotai';
import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { LANGUAGE_NAMES, SUPPORTED_LANGUAGES, uiLanguageOf } from '../i18n/languages';
import { updateProfileAtom } from '../state/auth';
import { isAdminAtom, profileAtom, userAtom } from '../state/session';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { PageHeader } from '../ui/PageHeader';
import { showErrorToast, showSuccessToast } from '../ui/toast';
import { UpdatesPanel } from '../updates/UpdatesPanel';
import { fieldValue } from '../ui/fieldValue';
import { DownloadsPanel } from './DownloadsPanel';
import { InvitationsPanel } from './InvitationsPanel';
import { changeThemeAtom, themeAtom } from '../platform/preferences';
import { SettingRow, SettingsPanel } from './SettingRow';
import type { ThemeChoice } from '../platform/theme';

const THEMES: readonly { value: ThemeChoice; label: string }[] = [
  { value: 'dark', label: 'settings.themeDark' },
  { value: 'light', label: 'settings.themeLight' },
  { value: 'system', label: 'settings.themeSystem' },
];

/** The user's personal settings, the administrators' invitation codes, and versions and updates. */
export function SettingsPage() {
  const { t } = useTranslation();
  const isAdmin = useAtomValue(isAdminAtom);
  return (
    <div className="rk-page">
      <PageHeader title={t('settings.title')} subtitle={t('settings.subtitle')} />
      <div className="rk-settings rk-stack">
        <AppearancePanel />
        <DownloadsPanel />
        <AccountPanel />
        {isAdmin && <InvitationsPanel />}
        <UpdatesPanel />
      </div>
    </div>
  );
}

function AppearancePanel() {
  const { t, i18n } = useTranslation();
  const user = useAtomValue(userAtom);
  const updateProfile = useAtomValue(updateProfileAtom);
  const theme = useAtomValue(themeAtom);
  const changeTheme = useSetAtom(changeThemeAtom);

  const chooseLanguage = (value: string) => {
    if (!(SUPPORTED_LANGUAGES as readonly string[]).includes(value)) return;
    void i18n.changeLanguage(value);
    // The profile remembers the choice for the user's other devices; that is a convenience, so a failure stays quiet.
    if (user) updateProfile.mutateAsync({ locale: value }).catch(() => undefined);
  };
  const chooseTheme = (value: string) => {
    const choice = THEMES.find((option) => option.value === value);
    if (choice) changeTheme(choice.value);
  };

  return (
    <SettingsPanel title={t('settings.appearance')}>
      <SettingRow label={t('settings.language')} help={t('settings.languageHelp')} htmlFor="settings-lang-select">
        <IxSelect id="settings-lang-select" value={uiLanguageOf(i18n.language)} onValueChange={(event) => chooseLanguage(fieldValue(event))}>
          {SUPPORTED_LANGUAGES.map((language) => (
            <IxSelectItem key={language} value={language} label={LANGUAGE_NAMES[language]} />
          ))}
        </IxSelect>
      </SettingRow>
      <IxDivider />
      <SettingRow label={t('settings.theme')} help={t('settings.themeHelp')} htmlFor="settings-theme-select">
        <IxSelect id="settings-theme-select" value={theme} onValueChange={(event) => chooseTheme(fieldValue(event))}>
          {THEMES.map((option) => (
            <IxSelectItem key={option.value} value={option.value} label={t(option.label)} />
          ))}
        </IxSelect>
      </SettingRow>
    </SettingsPanel>
  );
}

function AccountPanel() {
  const { t } = useTranslation();
  const user = useAtomValue(userAtom);
  const profile = useAtomValue(profileAtom);
  const updateProfile = useAtomValue(updateProfileAtom);
  const [name, setName] = useState('');
  // Busy only for this form's own save, not for the language write that shares the mutation.
  const [saving, setSaving] = useState(false);

  const unread = failedRead(profile);
  const stale = staleRead(profile);
  const profileName = profile.data?.display_name;
  useEffect(() => {
    if (profileName) setName(profileName);
  }, [profileName]);

  const trimmed = name.trim();
  const save = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!trimmed || saving) return;
    setSaving(true);
    try {
      await updateProfile.mutateAsync({ display_name: trimmed });
      showSuccessToast(t('settings.saved'));
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <SettingsPanel title={t('settings.account')}>
      <form className="rk-stack" noValidate onSubmit={(event) => void save(event)}>
        <SettingRow label={t('settings.signedInAs')}>
          <span id="settings-email" className="rk-setting__value">
            {user?.email || '—'}
          </span>
        </SettingRow>
        <IxDivider />
        {/* A name that could not be read is not offered empty, to be saved over the stored one. */}
        {unread ? (
          <ReadFailed id="settings-profile-failed" read={unread} />
        ) : (
          <SettingRow label={t('settings.displayName')} help={t('settings.displayNameHelp')} htmlFor="settings-display-name-input">
            <IxInput id="settings-display-name-input" placeholder={t('auth.displayNamePlaceholder')} value={name} onValueChange={(event) => setName(fieldValue(event))} />
          </SettingRow>
        )}
        {stale && <ReadStale id="settings-profile-stale" read={stale} />}
        <div className="rk-row">
          <IxButton id="settings-save" variant="primary" loading={saving} disabled={saving || !trimmed || unread !== null} onClick={() => void save()}>
            {t('settings.save')}
          </IxButton>
        </div>
      </form>
    </SettingsPanel>
  );
}
