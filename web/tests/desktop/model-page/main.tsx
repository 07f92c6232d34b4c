// The model viewer in the desktop window: a box written here is read by the STEP worker under
// the host's policy and drawn with WebGL; the page reads the drawn pixels back from a snapshot
// and reports through its title: "model drawn" with what it saw, or "model failed" and why.
// With the address's hash "#bench" it times the worker on a perforated plate instead and reports
// "bench" with the times to the first mesh, in milliseconds, of a new worker and a running one.
import '@siemens/ix/dist/siemens-ix/siemens-ix.css';
import '../../../src/styles/app.css';
import '../../../src/styles/signed-in.css';
import { IxApplicationContext } from '@siemens/ix-react';
import { createRoot } from 'react-dom/client';
import { loadEveryLanguage, translator } from '../../../src/i18n/translator';
import { StepViewer } from '../../../src/viewers/step/StepViewer';
import { runStepWorker } from '../../../src/viewers/step/stepWorker';
import { BOX, perforatedPlate, stepBytes } from '../../stepFixtures';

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

function waitForInfo(): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      const failed = document.querySelector('#model ix-message-bar');
      if (failed) report(`model failed ${failed.textContent}`);
      else if (document.querySelector('#model .rk-viewer__info')) return resolve();
      setTimeout(check, 100);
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

async function bench(): Promise<void> {
  const bytes = stepBytes(perforatedPlate());
  const time = async () => {
    const start = performance.now();
    const meshes = await runStepWorker(bytes, new AbortController().signal);
    if (meshes[0]!.faces.length < 2000) throw new Error('the plate came back incomplete');
    return Math.round(performance.now() - start);
  };
  const cold = await time();
  const warm = await time();
  document.title = `bench ${cold} ${warm}`;
}

void translator.changeLanguage('en');
(location.hash === '#bench' ? bench() : showModel()).catch((error: unknown) => report(`model failed ${String(error)}`));
