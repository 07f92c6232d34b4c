import { IxButton, IxDivider, IxToggle } from '../ui/kit';
import { iconFolderOpen } from '@siemens/ix-icons/icons';
import { useAtom } from 'jotai';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { defaultDownloadDir, pickFolder } from '../ui/downloads';
import { showErrorToast } from '../ui/toast';
import { WithTooltip } from '../ui/WithTooltip';
import { isDesktop } from '../platform/desktop';
import { downloadAskAtom, downloadDirAtom } from '../platform/preferences';
import { SettingRow, SettingsPanel } from './SettingRow';

/** Where downloads go: the chosen folder or the system's Downloads folder, and whether to ask each time. */
export function DownloadsPanel() {
  const { t } = useTranslation();
  return (
    <SettingsPanel title={t('settings.downloads')}>
      {isDesktop ? <DesktopDownloads /> : <p className="rk-weak">{t('settings.downloadsBrowser')}</p>}
    </SettingsPanel>
  );
}

function DesktopDownloads() {
  const { t } = useTranslation();
  const [dir, setDir] = useAtom(downloadDirAtom);
  const [ask, setAsk] = useAtom(downloadAskAtom);
  const [systemDir, setSystemDir] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    defaultDownloadDir().then(
      (folder) => live && setSystemDir(folder),
      (error: unknown) => console.warn('The system Downloads folder could not be read', error),
    );
    return () => {
      live = false;
    };
  }, []);

  const shown = dir ?? systemDir ?? '—';
  const choose = async () => {
    try {
      const picked = await pickFolder(dir ?? systemDir);
      if (picked !== null) setDir(picked);
    } catch (error) {
      showErrorToast(t('common.error'), error);
    }
  };

  return (
    <>
      <SettingRow label={t('settings.downloadDir')} help={t('settings.downloadDirHelp')}>
        <div className="rk-stack" style={{ gap: '0.5rem' }}>
          <WithTooltip text={shown} className="rk-ellipsis">
            <code id="settings-download-dir" className="rk-path">
              {shown}
            </code>
          </WithTooltip>
          <div className="rk-row">
            {dir !== null && (
              <IxButton id="settings-download-reset" variant="subtle-primary" onClick={() => setDir(null)}>
                {t('settings.downloadDirReset')}
              </IxButton>
            )}
            <IxButton id="settings-download-choose" variant="secondary" icon={iconFolderOpen} onClick={() => void choose()}>
              {t('settings.downloadDirChoose')}
            </IxButton>
          </div>
        </div>
      </SettingRow>
      <IxDivider />
      <SettingRow label={t('settings.downloadAsk')} help={t('settings.downloadAskHelp')} htmlFor="settings-download-ask">
        <IxToggle
          id="settings-download-ask"
          hideText
          aria-label={t('settings.downloadAsk')}
          checked={ask}
          onCheckedChange={(event) => setAsk(event.detail)}
        />
      </SettingRow>
    </>
  );
}
