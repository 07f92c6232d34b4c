// A page holding the drawing viewer, for the browser test: `show` mounts it over the given
// bytes in a fixed-size box, `compare` the compare of two flat patterns; `clear` unmounts them.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { createRoot, type Root } from 'react-dom/client';
import { translator } from '../../../src/i18n/translator';
import { DrawingCompareView } from '../../../src/viewers/dxf/DrawingCompareView';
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

function compare(older: number[], newer: number[]): void {
  void translator.changeLanguage('en');
  root ??= createRoot(document.body.appendChild(document.createElement('main')));
  root.render(
    <IxApplicationContext>
      <div style={{ width: 1000 }}>
        <DrawingCompareView
          kind="flat"
          id="flats"
          left={{ data: new Uint8Array(older), name: 'v1/part.dxf', label: 'Version 1' }}
          right={{ data: new Uint8Array(newer), name: 'v2/part.dxf', label: 'Version 2' }}
        />
      </div>
    </IxApplicationContext>,
  );
}

function clear(): void {
  root?.render(<></>);
}

Object.assign(window, { corvaneDrawing: { show, compare, clear } });
document.body.dataset.ready = 'true';
