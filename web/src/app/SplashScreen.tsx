import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DragStrip } from './DragStrip';
import { dragRegion } from '../platform/desktop';

export const SPLASH_SLOW_MS = 4_000;
export const SPLASH_STUCK_MS = 15_000;

type SplashState = 'wait' | 'slow' | 'stuck';

/** Shown while the session is being restored; says so when it takes long. */
export function SplashScreen() {
  const { t } = useTranslation();
  const [state, setState] = useState<SplashState>('wait');
  useEffect(() => {
    const slow = setTimeout(() => setState('slow'), SPLASH_SLOW_MS);
    const stuck = setTimeout(() => setState('stuck'), SPLASH_STUCK_MS);
    return () => {
      clearTimeout(slow);
      clearTimeout(stuck);
    };
  }, []);
  const note = state === 'slow' ? t('splash.slow') : state === 'stuck' ? t('splash.stuck') : '';
  return (
    <>
      <DragStrip />
      <div className="cv-splash" {...dragRegion}>
        <img className="cv-splash__logo" src="/corvane-logo.svg" alt="" />
        <div className="cv-splash__name">VORN Corvane</div>
        <div className="cv-splash__bar" role="progressbar" aria-label={t('common.loading')} />
        <div className="cv-splash__note" aria-live="polite">
          {note}
        </div>
        {state === 'stuck' && (
          <button type="button" className="cv-splash__retry" onClick={() => window.location.reload()}>
            {t('splash.reload')}
          </button>
        )}
      </div>
    </>
  );
}
