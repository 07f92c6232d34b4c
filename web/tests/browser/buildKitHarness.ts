import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import react from '@vitejs/plugin-react';
import { build } from 'vite';

/** Builds the kit harness page into a temporary folder; `remove` deletes it again. */
export async function buildKitHarness(): Promise<{ dir: string; remove: () => void }> {
  const dir = mkdtempSync(join(tmpdir(), 'corvane-kit-'));
  await build({
    configFile: false,
    root: join(import.meta.dirname, 'kit'),
    base: '/',
    logLevel: 'warn',
    plugins: [react()],
    build: { outDir: dir, emptyOutDir: true, target: 'es2022', chunkSizeWarningLimit: 8192 },
  });
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
