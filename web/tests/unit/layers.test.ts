// The web application's folders in layers: the composition (`app/`) on top, the features below
// it, and the services every feature stands on at the bottom. Imports run downwards only, so a
// module can be read, tested and moved without what sits above it.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, test } from 'vitest';

const SRC = resolve(import.meta.dirname, '../../src');
const SERVICES = new Set(['ui', 'data', 'state', 'i18n', 'platform']);
const NOT_FEATURES = new Set([...SERVICES, 'app', 'styles']);

const folders = readdirSync(SRC, { withFileTypes: true }).filter((entry) => entry.isDirectory()).map((entry) => entry.name);
const features = new Set(folders.filter((name) => !NOT_FEATURES.has(name)));

function modules(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name));
}

// Static, type-only and dynamic imports and re-exports alike: each one is a dependency.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)(['"])(\.{1,2}\/[^'"]+)\1/gm;

/** The top-level folder under src/ of each relative import of the module. */
function importedFolders(file: string): { specifier: string; folder: string }[] {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(SPECIFIER)].flatMap((match) => {
    const target = relative(SRC, resolve(dirname(file), match[2]));
    if (target.startsWith('..')) return [];
    return [{ specifier: match[2], folder: target.split(/[\\/]/)[0] }];
  });
}

function upwardImports(layer: Iterable<string>, forbidden: (folder: string) => boolean): string[] {
  return [...layer].flatMap((name) =>
    modules(join(SRC, name)).flatMap((file) =>
      importedFolders(file)
        .filter(({ folder }) => folder !== name && forbidden(folder))
        .map(({ specifier }) => `${relative(SRC, file)} imports ${specifier}`),
    ),
  );
}

describe('the folders of the web application', () => {
  test('the services import no feature and not the composition', () => {
    expect(upwardImports(SERVICES, (folder) => folder === 'app' || features.has(folder))).toEqual([]);
  });

  test('features do not import the composition', () => {
    expect(upwardImports(features, (folder) => folder === 'app')).toEqual([]);
  });

  test('the check sees the folders it guards', () => {
    for (const name of SERVICES) expect(folders).toContain(name);
    expect(features.size).toBeGreaterThan(0);
  });
});

// The kit's React binding keeps every component in one module; src/ui/kit gives each its own, so
// that a page's chunk carries only what it draws. One import of the binding elsewhere brings
// every component back into the chunk of whatever imports it.
const KIT_BINDING = /(?:^[ \t]*(?:import|export)\b[^;'"]*?|\bimport\s*\(\s*)(['"])(@siemens\/ix-react(?:\/[^'"]*)?)\1/gm;
const KIT = join(SRC, 'ui', 'kit');

/** Each import of the binding in a module's text: its specifier, and where and what it is. */
function kitBindingImports(text: string): { specifier: string; line: number; statement: string }[] {
  return [...text.matchAll(KIT_BINDING)].map((match) => ({
    specifier: match[2]!,
    line: text.slice(0, match.index).split('\n').length,
    statement: match[0].trim().replace(/\s+/g, ' '),
  }));
}

function allModules(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && /\.tsx?$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name));
}

describe("the kit's components", () => {
  test('are taken from src/ui/kit, never from the binding', () => {
    const offending = allModules(SRC)
      .filter((file) => !file.startsWith(KIT + '/'))
      .flatMap((file) =>
        kitBindingImports(readFileSync(file, 'utf8')).map(({ line, statement }) => `${relative(dirname(SRC), file)}:${line}: ${statement}`),
      );
    expect(offending, `import these from src/ui/kit instead:\n${offending.join('\n')}`).toEqual([]);
  });

  test.each([
    ["import { IxButton } from '@siemens/ix-react';", ['@siemens/ix-react']],
    ['import type { IxInput } from "@siemens/ix-react";', ['@siemens/ix-react']],
    ["export { showToast } from '@siemens/ix-react';", ['@siemens/ix-react']],
    ["const kit = await import('@siemens/ix-react');", ['@siemens/ix-react']],
    ["import '@siemens/ix-react/dist/index.js';", ['@siemens/ix-react/dist/index.js']],
    ["import {\n  IxButton,\n  IxCard,\n} from '@siemens/ix-react';", ['@siemens/ix-react']],
    ["vi.mock('@siemens/ix-react', async (original) => ({ ...(await original()) }));", []],
    ["import { IxButton } from '../ui/kit';", []],
    ["import { defineCustomElement } from '@siemens/ix/components/ix-button.js';", []],
  ])('the check reads %j', (text, found) => {
    expect(kitBindingImports(text).map(({ specifier }) => specifier)).toEqual(found);
  });
});
