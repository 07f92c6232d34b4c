import { IxApplicationHeader, IxAvatar, IxDropdown, IxDropdownItem, IxIconButton } from '../ui/kit';
import { iconCogwheel, iconGlobe, iconLogOut, iconMonitor, iconMoon, iconSun } from '@siemens/ix-icons/icons';
import { useAtomValue, useSetAtom } from 'jotai';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { LANGUAGE_NAMES, SUPPORTED_LANGUAGES, uiLanguageOf } from '../i18n/languages';
import { signOutAtom } from '../state/auth';
import { profileAtom, userAtom } from '../state/session';
import { avatarInitials } from '../ui/format';
import { DRAG_REGION, dragRegion } from '../platform/desktop';
import { changeThemeAtom, themeAtom } from '../platform/preferences';
import type { ThemeChoice } from '../platform/theme';
import { runGuarded } from '../platform/unsavedGuard';
import { dropAllKept } from '../quote/editor/keptEdits';
import { showErrorToast } from '../ui/toast';

// The header is the window's title bar; each of its controls and menus is marked as not dragging.
const noDrag = { [DRAG_REGION]: 'false' };

const THEME_ITEMS: { value: ThemeChoice; label: string; icon: string }[] = [
  { value: 'system', label: 'settings.themeSystem', icon: iconMonitor },
  { value: 'light', label: 'settings.themeLight', icon: iconSun },
  { value: 'dark', label: 'settings.themeDark', icon: iconMoon },
];

/** The name the header shows for the user: profile name, sign-up name, e-mail local part. */
export function userDisplayName(profileName: string | null | undefined, signUpName: unknown, email: string | undefined): string {
  if (profileName) return profileName;
  if (typeof signUpName === 'string' && signUpName) return signUpName;
  return email ? email.split('@')[0]! : '';
}

export function AppHeader() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const language = uiLanguageOf(i18n.language);
  const stored = useAtomValue(themeAtom);
  const theme = THEME_ITEMS.find((item) => item.value === stored) ?? THEME_ITEMS[2]!;
  const changeTheme = useSetAtom(changeThemeAtom);
  const user = useAtomValue(userAtom);
  const profile = useAtomValue(profileAtom).data;
  const signOut = useAtomValue(signOutAtom);
  const name = userDisplayName(profile?.display_name, user?.user_metadata?.display_name, user?.email);

  const leave = () =>
    void runGuarded(async () => {
      const leaving = user?.id;
      await signOut.mutateAsync();
      // A copy kept after a crash belongs to the session: it goes with it.
      if (leaving) dropAllKept(leaving);
      await navigate('/');
    }).catch((error: unknown) => showErrorToast(t('common.error'), error));

  return (
    <IxApplicationHeader name={t('app.name')} nameSuffix="AI Native" {...dragRegion}>
      <img slot="logo" className="rk-brand__logo" src="/corvane-logo.svg" alt="" />
      <IxIconButton
        id="header-lang-btn"
        {...noDrag}
        variant="subtle-tertiary"
        icon={iconGlobe}
        title={`${t('settings.language')}: ${LANGUAGE_NAMES[language]}`}
        aria-label={t('settings.language')}
      />
      <IxDropdown id="header-lang-menu" {...noDrag} trigger="header-lang-btn" placement="bottom-end">
        {SUPPORTED_LANGUAGES.map((code) => (
          <IxDropdownItem
            key={code}
            id={`header-lang-${code}`}
            label={LANGUAGE_NAMES[code]}
            checked={code === language}
            onClick={() => void i18n.changeLanguage(code)}
          />
        ))}
      </IxDropdown>
      <IxIconButton
        id="header-theme-btn"
        {...noDrag}
        variant="subtle-tertiary"
        icon={theme.icon}
        title={`${t('settings.theme')}: ${t(theme.label)}`}
        aria-label={t('settings.theme')}
      />
      <IxDropdown id="header-theme-menu" {...noDrag} trigger="header-theme-btn" placement="bottom-end">
        {THEME_ITEMS.map((item) => (
          <IxDropdownItem
            key={item.value}
            id={`header-theme-${item.value}`}
            icon={item.icon}
            label={t(item.label)}
            checked={item.value === theme.value}
            onClick={() => changeTheme(item.value)}
          />
        ))}
      </IxDropdown>
      <IxAvatar id="header-avatar" {...noDrag} username={name} initials={avatarInitials(name)} extra={user?.email ?? ''}>
        <IxDropdownItem id="header-settings-item" icon={iconCogwheel} label={t('nav.settings')} onClick={() => void navigate('/settings')} />
        <IxDropdownItem id="header-logout-item" icon={iconLogOut} label={t('nav.signOut')} onClick={leave} />
      </IxAvatar>
    </IxApplicationHeader>
  );
}
