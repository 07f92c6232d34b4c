import { readFile } from 'node:fs/promises';
import type { Plugin } from 'vite';

// The icon package holds every icon in one module, and a module lands whole in one chunk: the
// first screen draws a few icons, so every icon any page uses would follow them into the entry.
// The build gives each imported icon a module of its own instead, so that an icon goes with the
// chunks of the pages that draw it.

const PACKAGE = '@siemens/ix-icons/icons';
const PREFIX = '\0corvane-icon:';
const NAMED_IMPORT = /import\s*\{([^}]*)\}\s*from\s*(['"])@siemens\/ix-icons\/icons\2\s*;?/g;

/** The module text with each named import of the icon package turned into one import per icon. */
export function splitIconImports(code: string): string | null {
  if (!code.includes(PACKAGE)) return null;
  let changed = false;
  const split = code.replace(NAMED_IMPORT, (statement, names: string) => {
    const bindings = names.split(',').map((name) => name.trim()).filter(Boolean).map((name) => /^(\w+)(?:\s+as\s+(\w+))?$/.exec(name));
    if (bindings.some((binding) => binding === null)) return statement;
    changed = true;
    // The same number of lines, so that what follows keeps its place in the source map.
    const lines = '\n'.repeat(statement.split('\n').length - 1);
    return bindings.map((binding) => `import ${binding![2] ?? binding![1]} from '${PREFIX}${binding![1]}';`).join(' ') + lines;
  });
  return changed ? split : null;
}

/** Each icon of the package's module by its name, as the JavaScript string literal it is there. */
export function iconLiterals(source: string): Map<string, string> {
  return new Map([...source.matchAll(/^export const (\w+) = ("[^"\n]*")\s*;?\s*$/gm)].map((match) => [match[1]!, match[2]!]));
}

export function iconModules(): Plugin {
  let icons: Promise<Map<string, string>> | undefined;
  return {
    name: 'corvane-icon-modules',
    apply: 'build',
    enforce: 'pre',
    transform(code, id) {
      if (id.includes('/node_modules/') || !/\.[cm]?[jt]sx?$/.test(id)) return null;
      const split = splitIconImports(code);
      return split === null ? null : { code: split, map: null };
    },
    resolveId(id) {
      return id.startsWith(PREFIX) ? id : null;
    },
    async load(id) {
      if (!id.startsWith(PREFIX)) return null;
      icons ??= this.resolve(PACKAGE).then(async (resolved) => {
        if (!resolved) throw new Error(`${PACKAGE} cannot be resolved`);
        return iconLiterals(await readFile(resolved.id, 'utf8'));
      });
      const name = id.slice(PREFIX.length);
      const literal = (await icons).get(name);
      if (literal === undefined) throw new Error(`${PACKAGE} has no icon ${name}`);
      return `export default ${literal};`;
    },
  };
}
