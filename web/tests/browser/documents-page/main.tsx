// A page holding only the document showing of the application, for the browser test: it
// sanitises a given HTML text, then shows it in a ShadowDocument inside a frame of a given width.
// The application's screen styles are there too, as they are in the program.
import { createRoot } from 'react-dom/client';
import '../../../src/styles/screens.css';
import { ShadowDocument } from '../../../src/viewers/ShadowDocument';
import { sanitizeHtml, type SanitizedDocument } from '../../../src/viewers/sanitizeHtml';
import './page.css';

const root = createRoot(document.body.appendChild(document.createElement('main')));

let prepared: SanitizedDocument | undefined;

function prepare(html: string): void {
  prepared = sanitizeHtml(html);
}

/** Shows the prepared document; `desk`: on the viewer's document desk in that theme, as the file viewer shows it. */
function show(width: number, fit = true, extraCss?: string, desk?: 'light' | 'dark'): Promise<void> {
  const doc = prepared!;
  if (desk) document.documentElement.dataset.ixColorSchema = desk;
  return new Promise((resolve) => {
    root.render(
      <div id="frame" style={{ width }} className={desk ? 'rk-html-doc' : undefined}>
        <p id="outside">outside</p>
        <ShadowDocument doc={doc} fit={fit} extraCss={extraCss} onMount={() => requestAnimationFrame(() => resolve())} />
      </div>,
    );
  });
}

Object.assign(window, { corvaneDocuments: { prepare, show } });
document.body.dataset.ready = 'true';
