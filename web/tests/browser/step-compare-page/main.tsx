// A page with the model compare for the browser tests: the two versions' files are handed in
// by the test, every worker the page starts is noted (with whether it answered and whether it
// was ended), and screenshots of a side are read back pixel by pixel.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import './page.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { createRoot, type Root } from 'react-dom/client';
import { loadEveryLanguage, translator } from '../../../src/i18n/translator';
import { StepCompareView } from '../../../src/viewers/step/StepCompareView';

// The screens shown here are signed-in screens, which start with every string table loaded.
await loadEveryLanguage();

export interface WorkerNote {
  name: string;
  answered: boolean;
  terminated: boolean;
}

export interface PixelStats {
  /** Pixels unlike the background (the commonest colour), away from the rounded corners. */
  covered: number;
  /** The covered pixels' bounding box. */
  width: number;
  height: number;
  /** Clearly red and clearly green pixels. */
  red: number;
  green: number;
}

const workers: WorkerNote[] = [];
const PageWorker = window.Worker;
window.Worker = class NotedWorker extends PageWorker {
  private readonly note: WorkerNote;
  constructor(url: string | URL, options?: WorkerOptions) {
    super(url, options);
    this.note = { name: options?.name ?? '', answered: false, terminated: false };
    workers.push(this.note);
    this.addEventListener('message', () => {
      this.note.answered = true;
    });
  }
  override terminate(): void {
    this.note.terminated = true;
    super.terminate();
  }
};

let root: Root | undefined;

function show(left: number[] | null, right: number[] | null): void {
  void translator.changeLanguage('en');
  root?.unmount();
  const side = (bytes: number[] | null, label: string) => (bytes ? { data: new Uint8Array(bytes), name: 'part.step', label } : undefined);
  root = createRoot(document.body.appendChild(document.createElement('main')));
  root.render(
    <IxApplicationContext>
      <StepCompareView left={side(left, 'Version 1')} right={side(right, 'Version 2')} id="cmp" />
    </IxApplicationContext>,
  );
}

function unmount(): void {
  root?.unmount();
  root = undefined;
}

async function pixelStats(png: number[]): Promise<PixelStats> {
  const bitmap = await createImageBitmap(new Blob([new Uint8Array(png)], { type: 'image/png' }));
  const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d')!;
  context.drawImage(bitmap, 0, 0);
  const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
  const MARGIN = 6;
  const counts = new Map<number, number>();
  for (let i = 0; i < data.length; i += 4) {
    const colour = (data[i]! << 16) | (data[i + 1]! << 8) | data[i + 2]!;
    counts.set(colour, (counts.get(colour) ?? 0) + 1);
  }
  const commonest = [...counts].reduce((best, entry) => (entry[1] > best[1] ? entry : best))[0];
  const background = [commonest >> 16, (commonest >> 8) & 0xff, commonest & 0xff];
  const stats = { covered: 0, red: 0, green: 0 };
  const box = { left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity };
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b] = [data[i]!, data[i + 1]!, data[i + 2]!];
    const x = (i / 4) % width;
    const y = Math.floor(i / 4 / width);
    if (x < MARGIN || y < MARGIN || x >= width - MARGIN || y >= height - MARGIN) continue;
    if (Math.abs(r - background[0]!) + Math.abs(g - background[1]!) + Math.abs(b - background[2]!) < 24) continue;
    stats.covered += 1;
    box.left = Math.min(box.left, x);
    box.right = Math.max(box.right, x);
    box.top = Math.min(box.top, y);
    box.bottom = Math.max(box.bottom, y);
    if (r > g + 60 && r > b + 60) stats.red += 1;
    if (g > r + 40 && g > b + 20) stats.green += 1;
  }
  return { ...stats, width: Math.max(0, box.right - box.left + 1), height: Math.max(0, box.bottom - box.top + 1) };
}

Object.assign(window, { corvaneCompare: { show, unmount, pixelStats, workers } });
document.body.dataset.ready = 'true';
