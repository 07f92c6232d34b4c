import { translator } from '../i18n/translator';

/**
 * The root error screen. It reads its texts from the translator itself, since it may show
 * when the providers around the application are what failed.
 */
export function BootErrorFallback({ error }: { error: Error }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'flex-start', gap: '1rem', padding: '2rem' }}>
      <h2 style={{ margin: 0 }}>{translator.t('common.error')}</h2>
      <code style={{ whiteSpace: 'pre-wrap' }}>{error.message}</code>
      <button type="button" onClick={() => window.location.reload()}>
        {translator.t('updates.reloadNow')}
      </button>
    </div>
  );
}
