// The font faces the first screen does not draw (the build leaves them out of the first
// screen's style sheet, see font-faces.ts). Loaded once the first screen is up.
import '@fontsource-variable/inter/wght.css?later';
import '@fontsource-variable/noto-sans-sc/wght.css?later';
import '@fontsource-variable/jetbrains-mono/wght.css?later';
