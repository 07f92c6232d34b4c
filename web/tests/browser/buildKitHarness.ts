import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';

/**
 * Builds a harness page (a folder beside this file holding an index.html) with the
 * application's own build settings into a temporary folder; `remove` deletes it again.
 */
export async function buildHarness(folder: string): Promise<{ dir: string; remove: () => void }> {
  const dir = mkdtempSync(join(tmpdir(), `corvane-${folder}-`));
  await build({
    configFile: join(import.meta.dirname, '../../vite.config.ts'),
    root: join(import.meta.dirname, folder),
    logLevel: 'warn',
    build: { outDir: dir, emptyOutDir: true, chunkSizeWarningLimit: 8192 },
  });
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/** The kit harness page. */
export const buildKitHarness = () => buildHarness('kit');
