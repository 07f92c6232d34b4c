// The web application's folders in layers: the composition (`app/`) on top, the job page
// (`jobPage/`) below it, the features below that, and the services every feature stands on at
// the bottom. Imports run downwards only, so a module can be read, tested and moved without what
// sits above it; the folders and the modules in them form a plain stack, with no circle.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, test } from 'vitest';

const SRC = resolve(import.meta.dirname, '../../src');
const STANDIN = resolve(import.meta.dirname, '../../standin');
const SERVICES = new Set(['ui', 'data', 'state', 'i18n', 'platform']);
/** The services below `ui/`: they work with data only and draw nothing. */
const BELOW_UI = new Set([...SERVICES].filter((name) => name !== 'ui'));
const JOB_PAGE = 'jobPage';
const JOBS = 'jobs';
const NOT_FEATURES = new Set([...SERVICES, 'app', JOB_PAGE, 'styles']);

const folders = readdirSync(SRC, { withFileTypes: true }).filter((entry) => entry.isDirectory()).map((entry) => entry.name);
const features = new Set(folders.filter((name) => !NOT_FEATURES.has(name)));

function modules(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name));
}

// Static, type-only and dynamic imports and re-exports alike: each one is a dependency.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)(['"])(\.{1,2}\/[^'"]+)\1/gm;

/** The relative specifiers a module's text imports or re-exports. */
function specifiers(text: string): string[] {
  return [...text.matchAll(SPECIFIER)].map((match) => match[2]!);
}

/** The top-level folder under src/ of each relative import of the module. */
function importedFolders(file: string): { specifier: string; folder: string }[] {
  return specifiers(readFileSync(file, 'utf8')).flatMap((specifier) => {
    const target = relative(SRC, resolve(dirname(file), specifier));
    if (target.startsWith('..')) return [];
    return [{ specifier, folder: target.split(/[\\/]/)[0]! }];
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

const isFile = (path: string) => statSync(path, { throwIfNoEntry: false })?.isFile() ?? false;

/** The TypeScript module a relative specifier names, or null for anything else (styles, assets). */
function resolveModule(file: string, specifier: string): string | null {
  const base = resolve(dirname(file), specifier.replace(/\?.*$/, ''));
  return [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')].find(isFile) ?? null;
}

/** Each module under `root` and the modules under `root` it imports. */
function moduleGraph(root: string): Map<string, string[]> {
  const files = modules(root);
  return new Map(
    files.map((file) => {
      const targets = specifiers(readFileSync(file, 'utf8')).map((specifier) => resolveModule(file, specifier));
      return [relative(root, file), [...new Set(targets.filter((target) => target?.startsWith(root + '/')).map((target) => relative(root, target!)))]];
    }),
  );
}

/** The circles of a graph: each set of nodes that reach one another, of two or more, or one that imports itself. */
function circles(graph: ReadonlyMap<string, readonly string[]>): string[][] {
  // Tarjan's strongly connected components.
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const found: string[][] = [];
  const visit = (node: string) => {
    index.set(node, index.size);
    low.set(node, index.get(node)!);
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node)!, low.get(next)!));
      } else if (onStack.has(next)) low.set(node, Math.min(low.get(node)!, index.get(next)!));
    }
    if (low.get(node) !== index.get(node)) return;
    const component: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      component.push(member);
    } while (member !== node);
    if (component.length > 1 || (graph.get(node) ?? []).includes(node)) found.push(component.sort());
  };
  for (const node of graph.keys()) if (!index.has(node)) visit(node);
  return found;
}

/** The room of a module of src/: its top-level folder, or `.` for the entry beside them. */
const roomOf = (module: string) => (module.includes('/') ? module.split('/')[0]! : '.');

const srcModules = moduleGraph(SRC);

/** Each room and the other rooms its modules import. */
function roomGraph(): Map<string, string[]> {
  const rooms = new Map<string, Set<string>>();
  for (const [module, targets] of srcModules) {
    const room = rooms.get(roomOf(module)) ?? new Set<string>();
    for (const target of targets) if (roomOf(target) !== roomOf(module)) room.add(roomOf(target));
    rooms.set(roomOf(module), room);
  }
  return new Map([...rooms].map(([room, targets]) => [room, [...targets]]));
}

/** The rooms whose modules reach `room` through their imports. */
function roomsReaching(graph: ReadonlyMap<string, readonly string[]>, room: string): Set<string> {
  const reaching = new Set<string>();
  let grew = true;
  while (grew) {
    grew = false;
    for (const [from, targets] of graph) {
      if (!reaching.has(from) && targets.some((target) => target === room || reaching.has(target))) {
        reaching.add(from);
        grew = true;
      }
    }
  }
  return reaching;
}

/** The imports that close each circle, one line per import, for the failure message. */
function circleImports(found: string[][], graph: ReadonlyMap<string, readonly string[]>): string[] {
  return found.flatMap((members) => members.flatMap((from) => (graph.get(from) ?? []).filter((to) => members.includes(to)).map((to) => `${from} imports ${to}`)));
}

describe('the folders of the web application', () => {
  test('the services import no feature, not the job page and not the composition', () => {
    expect(upwardImports(SERVICES, (folder) => folder === 'app' || folder === JOB_PAGE || features.has(folder))).toEqual([]);
  });

  test('the services below ui/ do not import ui/', () => {
    expect(upwardImports(BELOW_UI, (folder) => folder === 'ui')).toEqual([]);
  });

  test('features import neither the job page nor the composition', () => {
    expect(upwardImports(features, (folder) => folder === 'app' || folder === JOB_PAGE)).toEqual([]);
  });

  test('the job page does not import the composition', () => {
    expect(upwardImports([JOB_PAGE], (folder) => folder === 'app')).toEqual([]);
  });

  test('jobs/ imports no feature that builds on it', () => {
    const above = roomsReaching(roomGraph(), JOBS);
    expect(upwardImports([JOBS], (folder) => features.has(folder) && above.has(folder))).toEqual([]);
  });

  test('no circle between rooms', () => {
    const graph = roomGraph();
    const found = circles(graph);
    const through = circleImports(found, graph);
    expect(found, `the rooms import one another through:\n${through.join('\n')}`).toEqual([]);
  });

  test.each([
    ['src', () => srcModules],
    ['the stand-in', () => moduleGraph(STANDIN)],
  ])('no circle between the modules of %s, inside a room or across rooms', (_, graph) => {
    const found = circles(graph());
    expect(found, circleImports(found, graph()).join('\n')).toEqual([]);
  });

  test('the check sees the folders it guards', () => {
    for (const name of [...SERVICES, 'app', JOB_PAGE, JOBS]) expect(folders).toContain(name);
    expect(features.size).toBeGreaterThan(1);
    expect(srcModules.get('jobPage/TaskPage.tsx')).toContain('jobPage/VersionContent.tsx');
    expect(roomGraph().get(JOB_PAGE)).toContain(JOBS);
  });
});

describe('the circle check', () => {
  test.each<[string, Record<string, string[]>, string[][]]>([
    ['a chain has none', { a: ['b'], b: ['c'], c: [] }, []],
    ['two that import each other', { a: ['b'], b: ['a'] }, [['a', 'b']]],
    ['a module that imports itself', { a: ['a'] }, [['a']]],
    ['a longer round, entered from outside', { x: ['a'], a: ['b'], b: ['c'], c: ['a'] }, [['a', 'b', 'c']]],
    ['two rounds apart', { a: ['b'], b: ['a'], c: ['d'], d: ['c', 'a'] }, [['a', 'b'], ['c', 'd']]],
    ['an import of a module outside the graph', { a: ['elsewhere'] }, []],
  ])('%s', (_, graph, expected) => {
    expect(circles(new Map(Object.entries(graph)))).toEqual(expected);
  });

  test.each([
    ["import { a } from './a';", ['./a']],
    ["import type { A } from '../b/a';", ['../b/a']],
    ["export type { A } from './a';", ['./a']],
    ["export * from './a';", ['./a']],
    ["const part = lazy(() => import('../pack/PackTab'));", ['../pack/PackTab']],
    ["import './styles.css';", ['./styles.css']],
    ["import { a } from 'react';", []],
  ])('reads the dependency of %j', (text, expected) => {
    expect(specifiers(text)).toEqual(expected);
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
