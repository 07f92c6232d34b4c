// The application's own build settings for a harness page built from the command line
// (`vite build <folder> --config tests/harness.vite.config.ts`), with the page's index.html.
import { defineConfig, mergeConfig, type ConfigEnv, type UserConfig } from 'vite';
import app from '../vite.config.ts';
import { harnessPage } from './harnessPage.ts';

export default defineConfig((env: ConfigEnv) => mergeConfig((app as (env: ConfigEnv) => UserConfig)(env), { plugins: [harnessPage()] }));
