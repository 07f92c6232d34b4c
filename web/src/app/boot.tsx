import '../styles/kit.css';
// The interface's type faces (their Latin, Greek, Cyrillic and Chinese subsets; the build
// names them plainly and leaves the other subsets out, see font-faces.ts).
import '@fontsource-variable/inter/wght.css';
import '@fontsource-variable/noto-sans-sc/wght.css';
import '@fontsource-variable/jetbrains-mono/wght.css';
import '../styles/app.css';
import { createRoot } from 'react-dom/client';
import { followLanguage, translatorReady } from '../i18n/translator';
import { applyWindowChrome, isDesktop } from '../platform/desktop';
import { installDropdownMotion } from '../ui/motion';
import { applyTheme, followSystemScheme, readStoredTheme } from '../platform/theme';
import { patchSelects } from './patchSelects';
import { Providers } from './Providers';
import { AppRoot } from './AppRoot';
import { confirmAfterGoodStart } from './startHealth';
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
  applyTheme(readStoredTheme());
  followSystemScheme();
  patchSelects();
  createRoot(document.getElementById('root')!).render(
    <Providers>
      <AppRoot />
    </Providers>,
  );
  if (isDesktop) confirmAfterGoodStart(confirmWebUpdate);
}
