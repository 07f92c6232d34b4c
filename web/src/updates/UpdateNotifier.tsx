// Runs the update checks on their timers and tells the user with toasts; renders nothing.
import { IxButton, showToast } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { isDesktop } from '../platform/desktop';
import { restartApp } from './appUpdates';
import { UPDATE_CHECK_INTERVAL_MS, UPDATE_FIRST_CHECK_MS, updatesAtom, useUpdates } from './updatesStore';
import { applyWebUpdate } from './webUpdates';

export function UpdateNotifier() {
  if (!isDesktop) return null;
  return <DesktopUpdateNotifier />;
}

function DesktopUpdateNotifier() {
  const { t } = useTranslation();
  const { check, installApp } = useUpdates();
  const { app, web } = useAtomValue(updatesAtom);
  // Each toast once while the page lives, even after it was dismissed.
  const shown = useRef(new Set<string>());

  useEffect(() => {
    const first = setTimeout(() => void check(), UPDATE_FIRST_CHECK_MS);
    const every = setInterval(() => void check(), UPDATE_CHECK_INTERVAL_MS);
    return () => {
      clearTimeout(first);
      clearInterval(every);
    };
  }, [check]);

  useEffect(() => {
    const once = (key: string, show: () => void) => {
      if (shown.current.has(key)) return;
      shown.current.add(key);
      show();
    };
    const action = (label: string, run: () => unknown) => (
      <IxButton variant="subtle-primary" onClick={() => void run()}>
        {label}
      </IxButton>
    );
    // A program update hides the web toast while it is on offer or installed.
    if (app.phase === 'available') {
      const { version } = app.info;
      once(`app-${version}`, () =>
        void showToast({
          type: 'info',
          title: t('updates.appAvailableTitle', { version }),
          message: t('updates.appAvailable'),
          autoClose: false,
          action: action(t('updates.installNow'), installApp),
        }),
      );
    } else if (app.phase === 'installed') {
      const { version } = app.info;
      once(`app-installed-${version}`, () =>
        void showToast({
          type: 'success',
          title: t('updates.appInstalled', { version }),
          message: '',
          autoClose: false,
          action: action(t('updates.restart'), restartApp),
        }),
      );
    } else if (web.phase === 'ready') {
      const { version } = web;
      once(`web-${version}`, () =>
        void showToast({
          type: 'info',
          title: t('updates.webReadyTitle'),
          message: t('updates.webReady', { version }),
          autoClose: false,
          action: action(t('updates.reloadNow'), applyWebUpdate),
        }),
      );
    }
  }, [app, web, t, installApp]);

  return null;
}
