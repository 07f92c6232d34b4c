import { IxButton, showToast } from './kit';
import { iconFolderOpen } from '@siemens/ix-icons/icons';
import { isDesktop } from '../platform/desktop';
import type { Translate } from '../data/jobModel';
import { revealInFolder } from './downloads';
import { showErrorToast } from './toast';

/** The success notice of a saved file; on the desktop it offers to show the file in its folder. */
export function notifySaved(translate: Translate, path: string, message?: string): void {
  const reveal = () => void revealInFolder(path).catch((error: unknown) => showErrorToast(translate('common.error'), error));
  void showToast({
    type: 'success',
    message: message ?? translate('job.downloaded', { path }),
    ...(isDesktop
      ? {
          action: (
            <IxButton variant="subtle-primary" icon={iconFolderOpen} onClick={reveal}>
              {translate('job.showInFolder')}
            </IxButton>
          ),
        }
      : {}),
  });
}
