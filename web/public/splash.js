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
  try {
    var locale = localStorage.getItem('corvane-locale');
    if (locale) root.setAttribute('lang', locale);
  } catch (e) {
    // No storage: the shipped language stays.
  }
})();
