import { useTranslation } from 'react-i18next';

export function OrganizationPage() {
  const { t } = useTranslation();
  return <h1 className="rk-page-title">{t('nav.organization')}</h1>;
}
