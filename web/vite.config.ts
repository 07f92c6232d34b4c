import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The host serves web/dist from its own origin at the root, and the hash router keeps the
// document at /index.html, so root-absolute asset paths resolve the same in every route.
export default defineConfig({
  base: '/',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
  },
});
