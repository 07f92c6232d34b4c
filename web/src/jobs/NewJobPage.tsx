import { useTranslation } from 'react-i18next';

export function NewJobPage() {
  const { t } = useTranslation();
  return <h1 className="rk-page-title">{t('nav.newJob')}</h1>;
}
