// The style sheets are the document's own, read before its first frame (the document's copy of
// the sign-in page draws with them).
import './styles/kit.css';
// The interface's type faces (their Latin, Greek, Cyrillic and Chinese subsets; the build
// names them plainly and leaves the other subsets out, see font-faces.ts).
import '@fontsource-variable/inter/wght.css';
import '@fontsource-variable/noto-sans-sc/wght.css';
import '@fontsource-variable/jetbrains-mono/wght.css';
import './styles/app.css';
import { dropFirstScreen, firstScreenShown } from './app/firstScreen';

// Where a frame never comes (a window not shown), the application starts after this all the same.
const FRAME_WAIT_MS = 1000;

// The entry only starts the application. When the document shows its copy of the sign-in page
// (app/firstScreen.ts), the application's script is fetched and run after the frame that paints
// it, so that running it does not hold that frame back; should it fail to load, the copy goes
// and the splash beneath it shows, as it does when the entry itself fails.
let started = false;
const start = () => {
  if (started) return;
  started = true;
  void import('./app/boot')
    .then(({ boot }) => boot())
    .catch((error: unknown) => {
      dropFirstScreen();
      throw error;
    });
};

if (firstScreenShown()) {
  requestAnimationFrame(() => setTimeout(start, 0));
  setTimeout(start, FRAME_WAIT_MS);
} else {
  start();
}
