import '../styles/kit.css';
// The interface's type faces (their Latin, Greek, Cyrillic and Chinese subsets; the build
// names them plainly and leaves the other subsets out, see font-faces.ts).
import '@fontsource-variable/inter/wght.css';
import '@fontsource-variable/noto-sans-sc/wght.css';
import '@fontsource-variable/jetbrains-mono/wght.css';
import '../styles/app.css';
import { createRoot } from 'react-dom/client';
import { followLanguage } from '../i18n/translator';
import '../data/backendClient';
import { applyWindowChrome, isDesktop } from '../platform/desktop';
import { installDropdownMotion } from '../ui/motion';
import { applyTheme, followSystemScheme, readStoredTheme } from '../platform/theme';
import { patchSelects } from './patchSelects';
import { Providers } from './Providers';
import { AppRoot } from './AppRoot';
import { confirmAfterGoodStart } from './startHealth';
import { confirmWebUpdate } from '../updates/webUpdates';

/** Prepares the page in its fixed order and renders the application. */
export function boot(): void {
  // The translator and the backend client are made when their modules load (imports above).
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
