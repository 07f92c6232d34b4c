import { useTranslation } from 'react-i18next';

export function JobsPage() {
  const { t } = useTranslation();
  return <h1 className="rk-page-title">{t('nav.jobs')}</h1>;
}
