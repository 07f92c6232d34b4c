import { defineConfig, loadEnv } from 'vite';
import react from '@vitejs/plugin-react';
import { backendDefines } from './build-settings.ts';
import { fontFaces } from './font-faces.ts';
import { engineAliases, requireEngineModule } from './engine-module.ts';
import { occtGlue } from './occt-glue.ts';

// The host serves web/dist from its own origin at the root, and the hash router keeps the
// document at /index.html, so root-absolute asset paths resolve the same in every route.
export default defineConfig(({ mode }) => ({
  base: '/',
  plugins: [fontFaces(), react(), requireEngineModule()],
  resolve: { alias: engineAliases },
  define: backendDefines({ ...loadEnv(mode, process.cwd(), 'VITE_'), ...pickEnv(process.env) }),
  // Workers are module workers, so that they can share chunks and import their WebAssembly glue;
  // the STEP worker's glue loses its eval on the way (occt-glue.ts).
  worker: { format: 'es', plugins: () => [occtGlue()] },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
  },
}));

// Settings given in the environment of the build win over the .env files.
function pickEnv(env: NodeJS.ProcessEnv): Record<string, string> {
  const picked: Record<string, string> = {};
  for (const name of ['VITE_BACKEND_URL', 'VITE_BACKEND_KEY', 'VITE_DOWNLOAD_SITE']) {
    const value = env[name];
    if (value !== undefined) picked[name] = value;
  }
  return picked;
}
