import { defineConfig, loadEnv } from 'vite';
import react from '@vitejs/plugin-react';
import { backendDefines } from './build-settings.ts';
import { fontFaces } from './font-faces.ts';
import { firstScreenPreloads } from './first-screen-preloads.ts';
import { firstScreen } from './first-screen.ts';
import { iconModules } from './icon-modules.ts';
import { firstScreenTexts } from './src/app/firstScreenTexts.ts';
import { STRINGS_ZH_CN } from './src/i18n/strings/zh-CN.ts';
import { engineAliases, requireEngineModule } from './engine-module.ts';
import { glueNodeBranches } from './glue-node-branches.ts';
import { LIBRARY_CHUNKS } from './library-chunks.ts';
import { occtGlue } from './occt-glue.ts';
import { thirdPartyList } from './third-party-list.ts';
import { workerExports } from './worker-exports.ts';

// The first screen in the default language draws Inter and Noto Sans SC (--rk-font).
const FIRST_SCREEN = { texts: firstScreenTexts(STRINGS_ZH_CN), families: ['Inter', 'Noto Sans SC'] };

// The host serves web/dist from its own origin at the root, and the hash router keeps the
// document at /index.html, so root-absolute asset paths resolve the same in every route.
export default defineConfig(({ mode }) => {
  const thirdParty = thirdPartyList();
  return {
    base: '/',
    plugins: [fontFaces(FIRST_SCREEN), iconModules(), react(), requireEngineModule(), firstScreenPreloads(), firstScreen(), thirdParty.main],
    resolve: { alias: engineAliases },
    define: backendDefines({ ...loadEnv(mode, process.cwd(), 'VITE_'), ...pickEnv(process.env) }),
    // Workers are module workers, so that they can share chunks and import their WebAssembly glue;
    // the STEP worker's glue loses its eval on the way (occt-glue.ts), and packages with a build
    // that needs the document take their other one (worker-exports.ts).
    worker: { format: 'es', plugins: () => [glueNodeBranches(), occtGlue(), workerExports(), thirdParty.worker()] },
    build: {
      outDir: 'dist',
      emptyOutDir: true,
      assetsDir: 'assets',
      target: 'es2022',
      rolldownOptions: {
        output: { codeSplitting: { groups: LIBRARY_CHUNKS } },
        treeshake: {
          // The kit's wrappers (src/ui/kit) and the kit's React binding only define things when
          // they run, so each lands in the chunk of the pages that use it; taken as having side
          // effects, all of them would follow the barrel into the first screen's chunk. The
          // binding's one module with side effects of its own defines the application switch
          // dialog, which the program never opens, and ix-icon, which the binding's IxIcon and
          // every kit component that draws icons define as they load.
          moduleSideEffects: [
            { test: /\/src\/ui\/kit\//, sideEffects: false },
            { test: /\/@siemens\/ix-react\/dist\//, sideEffects: false },
          ],
        },
      },
    },
  };
});

// Settings given in the environment of the build win over the .env files.
function pickEnv(env: NodeJS.ProcessEnv): Record<string, string> {
  const picked: Record<string, string> = {};
  for (const name of ['VITE_BACKEND_URL', 'VITE_BACKEND_KEY', 'VITE_DOWNLOAD_SITE']) {
    const value = env[name];
    if (value !== undefined) picked[name] = value;
  }
  return picked;
}
