import { defineConfig } from 'vitest/config';

// The suite that drives the real program in its window (scripts/test-e2e.sh runs it under a
// virtual display, after the desktop build). One world at a time: the trial backend takes the
// one port the built application talks to.
export default defineConfig({
  test: {
    name: 'e2e',
    root: import.meta.dirname,
    environment: 'node',
    include: ['**/*.e2e.test.ts'],
    testTimeout: 240_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
