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
