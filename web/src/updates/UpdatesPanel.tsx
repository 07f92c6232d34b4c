// The settings page's panel "Version & updates": versions, the last check, and the update on
// its way with its action.
import { IxButton, IxCard, IxCardContent, IxKeyValue, IxKeyValueList, IxMessageBar, IxProgressIndicator, IxTypography } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useEffect, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { isDesktop } from '../platform/desktop';
import { formatBytes, formatRelativeTime } from '../ui/format';
import { restartApp } from './appUpdates';
import { updatesAtom, useUpdates } from './updatesStore';
import { downloadPercent, type Progress } from './versions';
import { applyWebUpdate, resetWebUpdate } from './webUpdates';

declare const __CORVANE_DOWNLOAD_SITE__: string;
const DOWNLOAD_SITE: string = __CORVANE_DOWNLOAD_SITE__;

export function progressText(progress: Progress | null): string {
  if (!progress) return '';
  if (progress.total) return `${formatBytes(progress.downloaded)} / ${formatBytes(progress.total)}`;
  return formatBytes(progress.downloaded);
}

function Downloading({ label, progress }: { label: string; progress: Progress | null }) {
  return (
    <IxProgressIndicator type="linear" size="sm" value={downloadPercent(progress)} min={0} max={100} label={label} helperText={progressText(progress)} />
  );
}

export function UpdatesPanel() {
  const { t } = useTranslation();
  return (
    <IxCard id="settings-updates" variant="outline" passive className="rk-panel">
      <IxCardContent>
        {isDesktop ? (
          <DesktopUpdates />
        ) : (
          <>
            <PanelTitle title={t('updates.title')} />
            <IxTypography textColor="weak">{t('updates.browser')}</IxTypography>
          </>
        )}
      </IxCardContent>
    </IxCard>
  );
}

function PanelTitle({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="rk-panel__head">
      <h2 className="rk-panel__title">{title}</h2>
      {children}
    </div>
  );
}

function DesktopUpdates() {
  const { t } = useTranslation();
  const { check, refreshStatus, installApp } = useUpdates();
  const { status, checking, lastChecked, error, web, needsAppFor, app } = useAtomValue(updatesAtom);

  useEffect(() => {
    void refreshStatus();
  }, [refreshStatus]);

  const upToDate = !checking && lastChecked !== null && !error && app.phase === 'idle' && web.phase === 'idle' && !needsAppFor;
  return (
    <>
      <PanelTitle title={t('updates.title')}>
        <IxButton id="settings-check-updates" variant="subtle-primary" loading={checking} disabled={status?.dev ?? false} onClick={() => void check()}>
          {t('updates.check')}
        </IxButton>
      </PanelTitle>
      <IxKeyValueList striped>
        <IxKeyValue label={t('updates.appVersion')} labelPosition="left" value={status ? `v${status.appVersion}` : '—'} />
        <IxKeyValue
          label={t('updates.webVersion')}
          labelPosition="left"
          value={status ? `v${status.webVersion} · ${status.fromUpdate ? t('updates.fromUpdate') : t('updates.builtIn')}` : '—'}
        />
        <IxKeyValue label={t('updates.lastChecked')} labelPosition="left" value={lastChecked === null ? t('updates.never') : formatRelativeTime(lastChecked)} />
      </IxKeyValueList>
      {status?.dev && (
        <IxMessageBar type="info" persistent>
          {t('updates.dev')}
        </IxMessageBar>
      )}
      {status?.portable && (
        <IxMessageBar id="updates-portable" type="info" persistent>
          {t('updates.portable', { site: DOWNLOAD_SITE })}
        </IxMessageBar>
      )}
      {error && (
        <IxMessageBar type="warning" persistent>
          {t('updates.failed', { message: error })}
        </IxMessageBar>
      )}
      {app.phase === 'available' && (
        <div id="settings-app-update" className="rk-stack rk-update">
          <IxTypography bold>{t('updates.appAvailableTitle', { version: app.info.version })}</IxTypography>
          <IxTypography>{app.info.notes || t('updates.appAvailable')}</IxTypography>
          <IxButton id="settings-install-app" onClick={() => void installApp()}>
            {t('updates.installApp')}
          </IxButton>
        </div>
      )}
      {app.phase === 'downloading' && <Downloading label={t('updates.downloadingApp', { version: app.info.version })} progress={app.progress} />}
      {app.phase === 'installed' && (
        <div className="rk-stack rk-update">
          <IxTypography>{t('updates.appInstalled', { version: app.info.version })}</IxTypography>
          <IxButton id="settings-restart-app" onClick={() => void restartApp()}>
            {t('updates.restart')}
          </IxButton>
        </div>
      )}
      {web.phase === 'downloading' && <Downloading label={t('updates.downloadingWeb', { version: web.version })} progress={web.progress} />}
      {web.phase === 'ready' && (
        <div id="settings-web-update" className="rk-stack rk-update">
          <IxTypography>{t('updates.webReady', { version: web.version })}</IxTypography>
          <IxButton id="settings-apply-web" onClick={() => void applyWebUpdate()}>
            {t('updates.reloadNow')}
          </IxButton>
        </div>
      )}
      {needsAppFor && app.phase === 'idle' && (
        <IxTypography textColor="weak">{t(status?.portable ? 'updates.needsAppPortable' : 'updates.needsApp', { version: needsAppFor })}</IxTypography>
      )}
      {upToDate && <IxTypography textColor="weak">{t('updates.upToDate')}</IxTypography>}
      {status?.fromUpdate && (
        <IxButton id="settings-reset-web" variant="subtle-tertiary" onClick={() => void resetWebUpdate()}>
          {t('updates.reset')}
        </IxButton>
      )}
    </>
  );
}
