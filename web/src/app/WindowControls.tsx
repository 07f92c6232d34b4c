import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CaptionButton } from './CaptionButton';
import { windowChrome, windowOps } from '../platform/desktop';

const ignore = () => undefined;

/** The window's own caption buttons, drawn only with frameless chrome. */
export function WindowControls() {
  if (windowChrome !== 'frameless') return null;
  return <FramelessControls />;
}

function FramelessControls() {
  const { t } = useTranslation();
  const [maximized, setMaximized] = useState(false);
  useEffect(() => windowOps.onMaximizedChange(setMaximized), []);
  return (
    <div role="group" aria-label={t('window.controls')} className="rk-window-controls">
      <CaptionButton id="window-minimize-btn" glyph="minimize" label={t('window.minimize')} onClick={() => void windowOps.minimize().catch(ignore)} />
      <CaptionButton
        id="window-maximize-btn"
        glyph={maximized ? 'restore' : 'maximize'}
        label={maximized ? t('window.restore') : t('window.maximize')}
        onClick={() => void windowOps.toggleMaximize().catch(ignore)}
      />
      {/* The host holds this close while a screen reports unsaved input. */}
      <CaptionButton id="window-close-btn" glyph="close" label={t('window.close')} danger onClick={() => void windowOps.close().catch(ignore)} />
    </div>
  );
}
