// The npm packages whose code or files the build puts into dist, written beside the application
// as dist/.corvane-third-party.json (hidden files are not embedded). The release package's
// copyright file is made from it (scripts/copyright.py), so a package the build starts to embed
// cannot be left out of the licences the package carries.
import type { Plugin } from 'vite';

export const THIRD_PARTY_LIST = '.corvane-third-party.json';

const NODE_MODULES = '/node_modules/';

/** The folder of the npm package a module or file comes from (e.g. "node_modules/@scope/name"), or null for the project's own. */
export function packageFolderOf(id: string): string | null {
  const path = id.replace(/^\0/, '').split('?')[0]!;
  const at = path.lastIndexOf(NODE_MODULES);
  if (at >= 0) {
    const parts = path.slice(at + NODE_MODULES.length).split('/');
    const name = parts[0]!.startsWith('@') ? parts.slice(0, 2).join('/') : parts[0]!;
    const start = path.indexOf(NODE_MODULES.slice(1));
    return name ? `${path.slice(start, at + NODE_MODULES.length)}${name}` : null;
  }
  // The bundler's own helpers in every chunk that needs them.
  if (/^vite\//.test(path)) return 'node_modules/vite';
  if (/^rolldown[:/]/.test(path)) return 'node_modules/rolldown';
  return null;
}

export interface ThirdPartyList {
  /** Package folders relative to web/, sorted. */
  packages: string[];
}

/**
 * One collector for the main build and its worker builds: each adds the packages of the modules
 * and files it bundles, and the main build writes the list once the workers are done.
 */
export function thirdPartyList(): { main: Plugin; worker: () => Plugin } {
  const found = new Set<string>();
  const collect = (bundle: Record<string, { type: string; moduleIds?: readonly string[]; originalFileNames?: readonly string[] }>) => {
    for (const output of Object.values(bundle)) {
      const sources = output.type === 'chunk' ? (output.moduleIds ?? []) : (output.originalFileNames ?? []);
      for (const source of sources) {
        const folder = packageFolderOf(source);
        if (folder !== null) found.add(folder);
      }
    }
  };
  return {
    worker: () => ({ name: 'corvane-third-party-list-worker', generateBundle: (_options, bundle) => collect(bundle) }),
    main: {
      name: 'corvane-third-party-list',
      apply: 'build',
      generateBundle(_options, bundle) {
        collect(bundle);
        const list: ThirdPartyList = { packages: [...found].sort() };
        this.emitFile({ type: 'asset', fileName: THIRD_PARTY_LIST, source: `${JSON.stringify(list, null, 2)}\n` });
      },
    },
  };
}
