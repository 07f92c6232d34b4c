import { createRoot } from 'react-dom/client';
import { followLanguage, translatorReady } from '../i18n/translator';
import { applyWindowChrome, isDesktop } from '../platform/desktop';
import { installDropdownMotion, pauseMotionWhileHidden } from '../ui/motion';
import { applyTheme, followSystemScheme, readStoredTheme } from '../platform/theme';
import { patchSelects } from './patchSelects';
import { Providers } from './Providers';
import { AppRoot } from './AppRoot';
import { confirmAfterGoodStart } from './startHealth';
import { releaseFirstScreen } from './firstScreen';
import { confirmWebUpdate } from '../updates/webUpdates';

/**
 * Prepares the page in its fixed order and renders the application. The backend client is not
 * among the steps: it is made when the session first needs it (state/session.ts).
 */
export async function boot(): Promise<void> {
  // The translator is made when its module loads; a stored language other than the default
  // has its table loaded first.
  await translatorReady;
  followLanguage();
  applyWindowChrome();
  installDropdownMotion();
  pauseMotionWhileHidden();
  applyTheme(readStoredTheme());
  followSystemScheme();
  patchSelects();
  const root = document.getElementById('root')!;
  createRoot(root).render(
    <Providers>
      <AppRoot />
    </Providers>,
  );
  void releaseFirstScreen(root);
  if (isDesktop) confirmAfterGoodStart(confirmWebUpdate);
}
