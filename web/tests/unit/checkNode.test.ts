// The set-up's Node.js check against fake `node` commands: it holds to the engines field of
// package.json, and install.sh stops with its one line before it installs anything.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, test } from 'vitest';

const root = join(import.meta.dirname, '../../..');
const wanted = /^>=(\d+\.\d+)$/.exec(JSON.parse(readFileSync(join(root, 'web/package.json'), 'utf8')).engines.node)![1]!;
const folder = mkdtempSync(join(tmpdir(), 'corvane-node-check-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));
let bins = 0;

/** A folder of commands, each a shell script with the given body. */
function bin(commands: Record<string, string>): string {
  const dir = join(folder, `bin-${++bins}`);
  mkdirSync(dir);
  for (const [name, body] of Object.entries(commands)) writeFileSync(join(dir, name), `#!/bin/sh\n${body}\n`, { mode: 0o755 });
  return dir;
}

describe('the Node.js check', () => {
  test.each([
    ['no node', null, false],
    ["Debian 12's node", 'v18.19.0', false],
    ['a node just older', 'v20.18.3', false],
    ['a node that prints no version', 'oops', false],
    ['the oldest node it takes', 'v20.19.0', true],
    ['a newer node', 'v22.12.0', true],
  ])('with %s', (_name, version, passes) => {
    const path = bin(version === null ? {} : { node: `echo ${version}` });
    // Nothing but the fake on PATH: the check must get by on bash's builtins.
    const run = spawnSync('/bin/bash', [join(root, 'scripts/check-node.sh')], { env: { PATH: path }, encoding: 'utf8' });
    expect(run.status).toBe(passes ? 0 : 1);
    expect(run.stderr).toBe(
      passes ? '' : `install: Node.js ${wanted} or newer is needed (found: ${version ?? 'none'}); install it as README.md says under "On a fresh Debian 12 machine", then run this again.\n`,
    );
  });

  test('install.sh stops with it before it installs anything', () => {
    const calls = join(folder, 'calls');
    const record = `echo "$0 $*" >> ${calls}`;
    const path = bin({ node: 'echo v18.19.0', 'apt-get': record, 'dpkg-query': record, sudo: record, npm: record });
    const run = spawnSync(join(root, 'scripts/install.sh'), { env: { PATH: `${path}:/usr/bin:/bin` }, encoding: 'utf8' });
    expect(run.status).toBe(1);
    expect(run.stderr).toMatch(/^install: Node\.js \S+ or newer is needed \(found: v18\.19\.0\)[^\n]*\n$/);
    expect(existsSync(calls)).toBe(false);
  });
});
