import { useTranslation } from 'react-i18next';

export function DashboardPage() {
  const { t } = useTranslation();
  return <h1 className="rk-page-title">{t('nav.dashboard')}</h1>;
}
