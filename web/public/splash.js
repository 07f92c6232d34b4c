// Runs before the first paint: applies the stored theme and language so the page never
// flashes in the wrong scheme. Kept a plain script: it must block, and it runs before any module.
(function () {
  var root = document.documentElement;
  var choice = 'dark';
  try {
    var raw = localStorage.getItem('corvane-theme');
    choice = raw === null ? 'dark' : JSON.parse(raw) || 'dark';
  } catch (e) {
    choice = 'dark';
  }
  var scheme = 'dark';
  if (choice === 'system') {
    scheme = window.matchMedia && window.matchMedia('(prefers-color-scheme: light)').matches ? 'light' : 'dark';
  } else if (choice === 'light') {
    scheme = 'light';
  }
  root.setAttribute('data-ix-color-schema', scheme);
  root.setAttribute('data-corvane-scheme', scheme);
  var locale = null;
  try {
    locale = localStorage.getItem('corvane-locale');
    if (locale) root.setAttribute('lang', locale);
  } catch (e) {
    // No storage: the shipped language stays.
  }
  // The document carries a copy of the sign-in page as the build drew it: in the default
  // language, inside the desktop's frameless window. It is the first screen when that is what
  // the application will show (src/app/firstScreen.ts takes it away once the page beneath it is
  // drawn); a stored session opens the signed-in routes instead, as readStoredSession decides.
  var signedIn = false;
  try {
    var session = JSON.parse(localStorage.getItem('corvane-auth') || 'null');
    signedIn = !!(session && typeof session === 'object' && session.access_token && session.user);
  } catch (e) {
    signedIn = false;
  }
  var frameless = window.__CORVANE__ !== undefined && !/Mac OS X|Macintosh/.test(navigator.userAgent);
  if (frameless && !signedIn && locale !== 'en') {
    root.setAttribute('data-window-chrome', 'frameless');
    root.setAttribute('data-first-screen', '');
  }
})();
