import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { backendDefines } from './build-settings.ts';
import { engineAliases } from './engine-module.ts';

// Components run in jsdom; pure logic, the backend stand-in and the browser tests
// (which drive a real chromium through playwright-core) run in node.
export default defineConfig({
  plugins: [react()],
  resolve: { alias: engineAliases },
  define: backendDefines(process.env),
  test: {
    // A case that waits on the stand-in, a worker or a render passes on a loaded machine too:
    // the limit is there to end a hung case, not to time a slow one. So is a poll's.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    expect: { poll: { timeout: 10_000 } },
    // The drawing viewer reads the font packages' CSS as text for their character ranges.
    css: { include: [/@fontsource\/noto-sans(-sc)?\/400\.css/] },
    projects: [
      {
        extends: true,
        resolve: { alias: [{ find: /^@lit\/react$/, replacement: fileURLToPath(new URL('./node_modules/@lit/react/development/index.js', import.meta.url)) }] },
        test: {
          name: 'dom',
          environment: 'jsdom',
          // The kit's React binding has a server build that drops element ids and properties;
          // components under jsdom take the browser build, as they do in the page.
          server: { deps: { inline: ['@siemens/ix-react', '@stencil/react-output-target', '@lit/react'] } },
          include: ['src/**/*.test.tsx', 'src/**/*.dom.test.ts'],
          setupFiles: ['tests/setup-languages.ts', 'tests/setup-dom.ts'],
        },
      },
      {
        extends: true,
        test: {
          name: 'node',
          environment: 'node',
          include: ['src/**/*.test.ts', 'web-workers/**/*.test.ts', 'standin/**/*.test.ts', 'tests/unit/**/*.test.ts', '*.test.ts'],
          exclude: ['src/**/*.dom.test.ts', '**/node_modules/**'],
          setupFiles: ['tests/setup-languages.ts'],
        },
      },
      {
        extends: true,
        test: {
          name: 'browser',
          environment: 'node',
          include: ['tests/browser/**/*.test.ts'],
          testTimeout: 60_000,
          hookTimeout: 60_000,
          fileParallelism: false,
        },
      },
    ],
  },
});
