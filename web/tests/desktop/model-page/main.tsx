// The model viewer in the desktop window: a box written here is read by the STEP worker under
// the host's policy and drawn with WebGL; the page reads the drawn pixels back from a snapshot
// and reports through its title: "model drawn" with what it saw, or "model failed" and why.
// With the address's hash "#bench" it times a model of the larger parts' size instead (four
// drilled sheets, about 1.6 MB) and reports "bench" with, in milliseconds: the time until the
// viewer shows it with a new worker, the same with the running worker, the running worker's read
// alone, the longest the page was held meanwhile (the longest gap of a 20 ms timer, less 20), and
// the longest hold in the second before each showing, when the mesh arrives.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { createRoot } from 'react-dom/client';
import { loadEveryLanguage, translator } from '../../../src/i18n/translator';
import { StepViewer } from '../../../src/viewers/step/StepViewer';
import { runStepWorker } from '../../../src/viewers/step/stepWorker';
import { BOX, drilledSheets, stepBytes } from '../../stepFixtures';

// The screens shown here are signed-in screens, which start with every string table loaded.
await loadEveryLanguage();

const report = (text: string) => {
  if (!document.title.startsWith('model ') && !document.title.startsWith('bench')) document.title = text;
};

addEventListener('error', (event) => report(`model failed ${event.message}`));
addEventListener('unhandledrejection', (event) => report(`model failed ${String(event.reason)}`));
document.addEventListener('securitypolicyviolation', (event) => report(`model failed refused ${event.violatedDirective}`));

/** Pixels of the snapshot that the model covers, and how many of them are lit model colour. */
async function seen(snapshot: Promise<Blob>): Promise<string> {
  const bitmap = await createImageBitmap(await snapshot);
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d')!;
  context.drawImage(bitmap, 0, 0);
  const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
  let covered = 0;
  let bluish = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i + 3]! < 200) continue;
    covered += 1;
    if (data[i + 2]! > data[i]! && data[i]! > 80) bluish += 1;
  }
  const share = (n: number) => Math.round((100 * n) / (bitmap.width * bitmap.height));
  return `model drawn ${share(covered)}% covered ${share(bluish)}% model colour`;
}

function waitForInfo(pollMs = 100): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      const failed = document.querySelector('#model ix-message-bar');
      if (failed) report(`model failed ${failed.textContent}`);
      else if (document.querySelector('#model .rk-viewer__info')) return resolve();
      setTimeout(check, pollMs);
    };
    check();
  });
}

async function showModel(): Promise<void> {
  let snapshot: Promise<Blob> | undefined;
  createRoot(document.body.appendChild(document.createElement('main'))).render(
    <IxApplicationContext>
      <div style={{ width: 640 }}>
        <StepViewer id="model" data={stepBytes(BOX)} review={{ onComment: (made) => (snapshot = made) }} />
      </div>
    </IxApplicationContext>,
  );
  await waitForInfo();
  (document.querySelector('#model-comment') as HTMLElement).click();
  report(await seen(snapshot!));
}

/** The gaps between the ticks of a 20 ms timer, less its 20 ms: the holds of the page. */
function watchHolds(): { longest(from?: number, to?: number): number } {
  const holds: { end: number; length: number }[] = [];
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (now - last > 40) holds.push({ end: now, length: now - last - 20 });
    last = now;
  }, 20);
  return {
    longest: (from = 0, to = Infinity) => Math.round(Math.max(0, ...holds.filter(({ end }) => end >= from && end <= to).map(({ length }) => length))),
  };
}

/** Milliseconds from mounting a viewer of `bytes` until it shows the model; the viewer is then left. */
async function timeShown(bytes: Uint8Array): Promise<{ shown: number; at: number }> {
  const place = document.body.appendChild(document.createElement('main'));
  const root = createRoot(place);
  const start = performance.now();
  root.render(
    <IxApplicationContext>
      <div style={{ width: 640 }}>
        <StepViewer id="model" data={bytes} />
      </div>
    </IxApplicationContext>,
  );
  await waitForInfo(10);
  const at = performance.now();
  root.unmount();
  place.remove();
  return { shown: Math.round(at - start), at };
}

async function bench(): Promise<void> {
  const holds = watchHolds();
  const bytes = stepBytes(drilledSheets());
  const cold = await timeShown(bytes);
  const warm = await timeShown(bytes);
  const start = performance.now();
  const meshes = await runStepWorker(bytes, new AbortController().signal);
  if (meshes.length !== 4) throw new Error('the sheets came back incomplete');
  const read = Math.round(performance.now() - start);
  // A hold that ends as the model shows, or just after (the next tick comes after the hold).
  const arrival = Math.max(...[cold, warm].map(({ at }) => holds.longest(at - 1000, at + 100)));
  document.title = `bench ${cold.shown} ${warm.shown} ${read} ${holds.longest()} ${arrival}`;
}

void translator.changeLanguage('en');
(location.hash === '#bench' ? bench() : showModel()).catch((error: unknown) => report(`model failed ${String(error)}`));
