import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { LIBRARY_CHUNKS } from '../../library-chunks.ts';
import { harnessPage } from '../harnessPage.ts';

// Builds the guard page for the host's window tests into the folder named by
// CORVANE_GUARD_PAGE_OUT (the desktop build's own folder).
const out = process.env.CORVANE_GUARD_PAGE_OUT;
if (!out) throw new Error('CORVANE_GUARD_PAGE_OUT names no folder');

export default defineConfig({
  root: resolve(import.meta.dirname, 'guard-page'),
  base: '/',
  plugins: [react(), harnessPage()],
  logLevel: 'warn',
  build: { outDir: out, emptyOutDir: true, target: 'es2022', rolldownOptions: { output: { codeSplitting: { groups: LIBRARY_CHUNKS } } } },
});
