import { useTranslation } from 'react-i18next';

/** What a visitor without a session sees. */
export function AuthPage() {
  const { t } = useTranslation();
  return (
    <div className="rk-auth">
      <h2>{t('auth.welcome')}</h2>
    </div>
  );
}
