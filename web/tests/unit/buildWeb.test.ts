// scripts/build-web.sh builds the web application only when something it is built from changed
// since the last build, so that a second start of the program does not wait for a build of what
// is there already. The build itself is a fake npm that counts its runs.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';

const repo = join(import.meta.dirname, '../../..');
const root = mkdtempSync(join(tmpdir(), 'corvane-build-web-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));

function write(path: string, text: string, mode = 0o644): void {
  mkdirSync(join(root, path, '..'), { recursive: true });
  writeFileSync(join(root, path), text, { mode });
}

for (const script of ['build-web.sh', 'node-toolchain.sh']) {
  mkdirSync(join(root, 'scripts'), { recursive: true });
  copyFileSync(join(repo, 'scripts', script), join(root, 'scripts', script));
}
// The project's node and npm, as node-toolchain.sh puts them first on PATH: npm's build empties
// dist and writes it anew, as Vite's does.
write('build/toolchain/node/bin/node', '#!/bin/sh\necho v22.24.0\n', 0o755);
write('build/toolchain/node/bin/npm', `#!/bin/sh\necho built >> "${root}/builds"\nrm -rf dist && mkdir -p dist && echo '<!doctype html>' > dist/index.html\n`, 0o755);
write('web/package.json', '{}\n');
write('web/package-lock.json', '{"lockfileVersion": 3}\n');
write('web/vite.config.ts', 'export default {};\n');
write('web/src/main.tsx', 'export {};\n');
write('web/web-workers/a.ts', '');
write('web/standin/server.ts', '');
write('web/tests/a.test.ts', '');
write('web/public/splash.js', '');
write('build/quote/wasm/corvane_quote_bg.wasm', 'wasm 1');

const builds = () => readFileSync(join(root, 'builds'), 'utf8').split('\n').filter(Boolean).length;
function build(env: Record<string, string> = {}): void {
  const run = spawnSync('bash', [join(root, 'scripts/build-web.sh')], { env: { PATH: process.env.PATH!, ...env }, encoding: 'utf8' });
  expect(run.status, run.stderr).toBe(0);
}

test('the web build runs again only when one of its inputs changed', () => {
  build();
  expect(builds()).toBe(1);
  build();
  expect(builds()).toBe(1);

  const changes: [string, () => void, Record<string, string>?][] = [
    ['a source file', () => write('web/src/main.tsx', 'export const changed = 1;\n')],
    ['a new source file', () => write('web/src/new.ts', '')],
    ['the lock file', () => write('web/package-lock.json', '{"lockfileVersion": 3, "x": 1}\n')],
    ['a build setting in the environment', () => undefined, { VITE_BACKEND_URL: 'https://backend.example.test' }],
    ['a build setting in a .env file', () => write('web/.env.local', 'VITE_MAKER_URL=https://maker.example.test\n')],
    ['the engine module', () => write('build/quote/wasm/corvane_quote_bg.wasm', 'wasm 2')],
    ['the built files gone', () => rmSync(join(root, 'web/dist'), { recursive: true })],
    // The web README's own build, with other settings: dist no longer holds this script's build.
    [
      'another build in dist',
      () => {
        rmSync(join(root, 'web/dist'), { recursive: true });
        write('web/dist/index.html', '<!doctype html><!-- built for another backend -->');
      },
    ],
    ['NODE_ENV', () => undefined, { NODE_ENV: 'development' }],
  ];
  let expected = 1;
  for (const [what, change, env] of changes) {
    change();
    build(env);
    expect(builds(), what).toBe(++expected);
    build(env);
    expect(builds(), `${what}, built already`).toBe(expected);
  }
});
