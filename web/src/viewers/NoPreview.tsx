import { useTranslation } from 'react-i18next';

/** The plain state of a viewer whose kind cannot be shown in this build yet. */
export function NoPreview({ id, hint }: { id: string; hint?: string }) {
  const { t } = useTranslation();
  return (
    <div id={id} className="rk-viewer rk-viewer--loading">
      <div className="rk-viewer__overlay">
        <span>{t('viewer.noPreview')}</span>
        {hint && <span className="rk-viewer__hint">{hint}</span>}
      </div>
    </div>
  );
}
