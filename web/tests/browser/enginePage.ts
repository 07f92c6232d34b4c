// A page that holds only the engine binding (`window.corvaneEngine`), bundled by the
// application's own build settings into a temporary folder.
import { mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';

type Binding = typeof import('../../src/quote/engine');
declare global {
  interface Window {
    corvaneEngine: Binding;
  }
}

const WEB = join(import.meta.dirname, '../..');

export async function buildEnginePage(): Promise<{ dir: string; remove: () => void }> {
  const dir = mkdtempSync(join(tmpdir(), 'corvane-engine-'));
  await build({
    configFile: join(WEB, 'vite.config.ts'),
    root: WEB,
    logLevel: 'silent',
    build: { outDir: dir, emptyOutDir: true, rollupOptions: { input: join(import.meta.dirname, 'fixtures/engine.html') } },
  });
  // The page takes the place of index.html, which the server answers for every unknown path.
  renameSync(join(dir, 'tests/browser/fixtures/engine.html'), join(dir, 'index.html'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
