// A page holding the drawing viewer, for the browser test: `show` mounts it over the given
// bytes in a box of the given width (with review pins when asked), `compare` the compare of two
// drawings or flat patterns; `clear` unmounts them. Pins and snapshots handed to the review are
// kept for the test to read.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { useState, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { loadEveryLanguage, translator } from '../../../src/i18n/translator';
import type { Pin } from '../../../src/viewers';
import { DrawingCompareView } from '../../../src/viewers/dxf/DrawingCompareView';
import { DxfDrawingViewer } from '../../../src/viewers/dxf/DxfDrawingViewer';

// The screens shown here are signed-in screens, which start with every string table loaded.
await loadEveryLanguage();

let root: Root | undefined;
const pins: [number, number][] = [];
const snapshots: Promise<Blob>[] = [];

function mount(content: ReactNode): void {
  void translator.changeLanguage('en');
  root ??= createRoot(document.body.appendChild(document.createElement('main')));
  root.render(<IxApplicationContext>{content}</IxApplicationContext>);
}

/** The viewer with a review: each placed pin becomes the pending one. */
function Reviewed({ data }: { data: Uint8Array }) {
  const [shown, setShown] = useState<Pin[]>([]);
  const review = {
    pins: shown,
    onPin: (point: [number, number], snapshot: Promise<Blob>) => {
      pins.push(point);
      snapshots.push(snapshot);
      setShown([{ key: 'pending', n: null, point }]);
    },
  };
  return <DxfDrawingViewer data={data} id="drawing" review={review} />;
}

function show(bytes: number[], key: string, options: { width?: number; review?: boolean } = {}): void {
  const data = new Uint8Array(bytes);
  pins.length = 0;
  snapshots.length = 0;
  mount(
    <div id="box" style={{ width: options.width ?? 640 }}>
      {options.review ? <Reviewed key={key} data={data} /> : <DxfDrawingViewer key={key} data={data} id="drawing" />}
    </div>,
  );
}

function compare(older: number[], newer: number[], kind: 'drawing' | 'flat' = 'flat'): void {
  const id = kind === 'flat' ? 'flats' : 'pair';
  mount(
    <div style={{ width: 1000 }}>
      <DrawingCompareView
        kind={kind}
        id={id}
        left={{ data: new Uint8Array(older), name: 'v1/part.dxf', label: 'Version 1' }}
        right={{ data: new Uint8Array(newer), name: 'v2/part.dxf', label: 'Version 2' }}
      />
    </div>,
  );
}

function clear(): void {
  root?.render(<></>);
}

/** A snapshot's type and size, and how many of its pixels have the pin's and the given colour. */
async function snapshotStats(index: number, colour: number): Promise<{ type: string; width: number; height: number; pin: number; coloured: number }> {
  const blob = await snapshots[index]!;
  const bitmap = await createImageBitmap(blob);
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d')!;
  context.drawImage(bitmap, 0, 0);
  const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
  const near = (i: number, rgb: number) =>
    Math.abs(data[i]! - (rgb >> 16)) < 12 && Math.abs(data[i + 1]! - ((rgb >> 8) & 0xff)) < 12 && Math.abs(data[i + 2]! - (rgb & 0xff)) < 12;
  let pin = 0;
  let coloured = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (near(i, 0xd6304e)) pin += 1;
    if (near(i, colour)) coloured += 1;
  }
  return { type: blob.type, width: bitmap.width, height: bitmap.height, pin, coloured };
}

Object.assign(window, { corvaneDrawing: { show, compare, clear, pins, snapshotStats } });
document.body.dataset.ready = 'true';
