// A page holding the drawing viewer, for the browser test: `show` mounts it over the given
// bytes in a fixed-size box; `clear` unmounts it.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { createRoot, type Root } from 'react-dom/client';
import { translator } from '../../../src/i18n/translator';
import { DxfDrawingViewer } from '../../../src/viewers/dxf/DxfDrawingViewer';

let root: Root | undefined;

function show(bytes: number[], key: string): void {
  void translator.changeLanguage('en');
  root ??= createRoot(document.body.appendChild(document.createElement('main')));
  root.render(
    <IxApplicationContext>
      <div style={{ width: 640 }}>
        <DxfDrawingViewer key={key} data={new Uint8Array(bytes)} id="drawing" />
      </div>
    </IxApplicationContext>,
  );
}

function clear(): void {
  root?.render(<></>);
}

Object.assign(window, { corvaneDrawing: { show, clear } });
document.body.dataset.ready = 'true';
