// The build draws the sign-in page into the document itself, as markup with declared shadow
// roots (#cv-first-screen, see first-screen.ts at the root of the web folder), and splash.js shows
// it when that page is what the application will show first: the window then has its screen as
// soon as the document and its style sheet are read, before any script runs. That copy is a
// picture, inert: the application renders its own page beneath it, and the copy goes once that
// page has drawn itself in full, so taking it away changes no pixel.

const FIRST_SCREEN_ID = 'cv-first-screen';
const FIRST_SCREEN_ATTRIBUTE = 'data-first-screen';

/** The longest the copy stays, whatever the page beneath it does (it takes no input). */
export const FIRST_SCREEN_LIMIT_MS = 5000;

/** Whether the document shows its copy of the sign-in page. */
export function firstScreenShown(): boolean {
  return document.documentElement.hasAttribute(FIRST_SCREEN_ATTRIBUTE) && document.getElementById(FIRST_SCREEN_ID) !== null;
}

/** Takes the copy away at once: what the application draws beneath it shows. */
export function dropFirstScreen(): void {
  document.getElementById(FIRST_SCREEN_ID)?.remove();
  document.documentElement.removeAttribute(FIRST_SCREEN_ATTRIBUTE);
}

/** Whether `root` holds the sign-in page and every kit element in it has drawn itself. */
function signInPageDrawn(root: ParentNode): boolean {
  if (!root.querySelector('.rk-auth')) return false;
  // A kit element is marked hydrated once it and every kit element inside it have rendered.
  for (const element of root.querySelectorAll('*')) {
    if (element.localName.includes('-') && !element.classList.contains('hydrated')) return false;
  }
  return true;
}

/**
 * Takes the copy away once the application's sign-in page under `root` has drawn itself and its
 * fonts are there; as soon as the application shows anything else there (an error, the signed-in
 * routes); after FIRST_SCREEN_LIMIT_MS at the latest; at once when the copy is not shown.
 * Resolves when it is gone.
 */
export function releaseFirstScreen(root: Element): Promise<void> {
  if (!firstScreenShown()) {
    dropFirstScreen();
    return Promise.resolve();
  }
  // What the document put there; the application's first render replaces it.
  const placeholder = root.firstElementChild;
  const until = performance.now() + FIRST_SCREEN_LIMIT_MS;
  return new Promise((resolve) => {
    const done = () => {
      dropFirstScreen();
      resolve();
    };
    const check = () => {
      const rendered = placeholder === null || !root.contains(placeholder);
      if (performance.now() >= until || (rendered && !root.querySelector('.rk-auth'))) return done();
      if (!signInPageDrawn(root)) return void requestAnimationFrame(check);
      // Taken away in a frame's callbacks, the copy is gone in the frame that draws the page.
      void document.fonts.ready.then(() => requestAnimationFrame(done));
    };
    requestAnimationFrame(check);
  });
}
