import { useTranslation } from 'react-i18next';

export function WorkersPage() {
  const { t } = useTranslation();
  return <h1 className="rk-page-title">{t('nav.workers')}</h1>;
}
