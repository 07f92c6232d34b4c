import { IxButton, showToast } from './kit';
import { iconFolderOpen } from '@siemens/ix-icons/icons';
import { isDesktop } from '../platform/desktop';
import type { Translate } from '../data/jobModel';
import { revealInFolder } from './downloads';
import { showErrorToast } from './toast';
import { markBidiControls } from './outsideText';

/**
 * The success notice of a saved file, its path in the text of `messageKey`; on the desktop it
 * offers to show the file in its folder.
 */
export function notifySaved(translate: Translate, path: string, messageKey = 'job.downloaded'): void {
  const reveal = () => void revealInFolder(path).catch((error: unknown) => showErrorToast(translate('common.error'), error));
  void showToast({
    type: 'success',
    message: translate(messageKey, { path: markBidiControls(path) }),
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
