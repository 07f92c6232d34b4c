// A page with the model and image viewers for the browser tests: a model opened as a job file,
// two coupled model views, and two coupled images with review pins. Snapshots and pins handed to
// the review are kept for the test to read.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import './page.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { lazy, Suspense, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { loadEveryLanguage, translator } from '../../../src/i18n/translator';
import { FileViewer, ImageViewer, type Pin } from '../../../src/viewers';
import { joinFrames, type DrawingFrame, type DrawingView } from '../../../src/viewers/drawingView';
import type { CameraView } from '../../../src/viewers/step/stepCamera';
import type { CanvasSize } from '../../../src/viewers/step/stepView';
import { useViewSync } from '../../../src/viewers/useViewSync';

// The screens shown here are signed-in screens, which start with every string table loaded.
await loadEveryLanguage();

export type Scenario =
  | { kind: 'file'; name: string; bytes: number[]; narrow?: boolean }
  | { kind: 'pair'; left: number[]; right: number[] }
  | { kind: 'images'; bytes: number[] };

export interface SnapshotStats {
  type: string;
  width: number;
  height: number;
  /** Pixels the model or image covers (not the transparent background). */
  covered: number;
  /** Pixels in the feature edges' dark colour. */
  dark: number;
  /** Pixels in the pin marker's colour. */
  pin: number;
  /** Columns and rows that hold covered pixels. */
  columns: number;
  rows: number;
  centre: number[];
}

const snapshots: Promise<Blob>[] = [];
const pins: { point: [number, number] }[] = [];

// The model viewer comes in as the application takes it, loaded on first use.
const StepViewer = lazy(() => import('../../../src/viewers/step/StepViewer').then((module) => ({ default: module.StepViewer })));

const joinCanvases = (a: CanvasSize, b: CanvasSize): CanvasSize => [Math.min(a[0], b[0]), Math.min(a[1], b[1])];

function Pair({ left, right }: { left: Uint8Array; right: Uint8Array }) {
  const sync = useViewSync<CameraView, CanvasSize>(joinCanvases);
  const review = { onComment: (snapshot: Promise<Blob>) => void snapshots.push(snapshot) };
  return (
    <div className="pair">
      <Suspense fallback={null}>
        <StepViewer id="left" data={left} camera={sync.left} review={review} />
        <StepViewer id="right" data={right} camera={sync.right} review={review} />
      </Suspense>
    </div>
  );
}

function Images({ bytes }: { bytes: Uint8Array }) {
  const sync = useViewSync<DrawingView, DrawingFrame>(joinFrames);
  const [shown, setShown] = useState<Pin[]>([{ key: 'c1', n: 1, point: [50, 40] }]);
  const review = {
    pins: shown,
    onPin: (point: [number, number], snapshot: Promise<Blob>) => {
      pins.push({ point });
      snapshots.push(snapshot);
      setShown((old) => [...old.filter((pin) => pin.key !== 'pending'), { key: 'pending', n: null, point }]);
    },
  };
  return (
    <div className="pair">
      <ImageViewer id="img-left" name="left.png" data={bytes} review={review} sync={sync.left} />
      <ImageViewer id="img-right" name="right.png" data={bytes} sync={sync.right} />
    </div>
  );
}

let root: Root | undefined;

function show(scenario: Scenario): void {
  void translator.changeLanguage('en');
  root?.unmount();
  snapshots.length = 0;
  pins.length = 0;
  const bytes = (list: number[]) => new Uint8Array(list);
  const content =
    scenario.kind === 'file' ? (
      <div className={scenario.narrow ? 'narrow' : undefined}>
        <FileViewer name={scenario.name} bytes={{ status: 'success', data: bytes(scenario.bytes), error: null }} id="one" review={{ onComment: (snapshot) => void snapshots.push(snapshot) }} />
      </div>
    ) : scenario.kind === 'pair' ? (
      <Pair left={bytes(scenario.left)} right={bytes(scenario.right)} />
    ) : (
      <Images bytes={bytes(scenario.bytes)} />
    );
  root = createRoot(document.body.appendChild(document.createElement('main')));
  root.render(<IxApplicationContext>{content}</IxApplicationContext>);
}

/** What a snapshot shows, read back pixel by pixel. */
async function snapshotStats(index: number): Promise<SnapshotStats> {
  const blob = await snapshots[index]!;
  const bitmap = await createImageBitmap(blob);
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d')!;
  context.drawImage(bitmap, 0, 0);
  const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
  let covered = 0;
  let dark = 0;
  let pin = 0;
  const columns = new Set<number>();
  const rows = new Set<number>();
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b, a] = [data[i]!, data[i + 1]!, data[i + 2]!, data[i + 3]!];
    if (a < 200) continue;
    covered += 1;
    columns.add((i / 4) % width);
    rows.add(Math.floor(i / 4 / width));
    if (r < 60 && g < 70 && b < 80) dark += 1;
    if (Math.abs(r - 0xd6) < 12 && Math.abs(g - 0x30) < 12 && Math.abs(b - 0x4e) < 12) pin += 1;
  }
  const at = (Math.floor(height / 2) * width + Math.floor(width / 2)) * 4;
  return { type: blob.type, width, height, covered, dark, pin, columns: columns.size, rows: rows.size, centre: [...data.slice(at, at + 4)] };
}

Object.assign(window, { corvaneStep: { show, snapshotStats, pins, snapshotCount: () => snapshots.length } });
document.body.dataset.ready = 'true';
