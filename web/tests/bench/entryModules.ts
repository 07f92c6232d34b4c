// Reports what the start's JavaScript is made of: the entry chunk, and the chunk it starts the
// application with (app/boot), which the document's copy of the sign-in page is drawn before.
// From the bundler's own module listing: each module's rendered size before minifying, summed by
// package (or by folder of src/), beside the chunk's minified and Brotli sizes. It builds into a
// temporary folder with the app's own Vite settings, measures and reports; it asserts nothing.
//
//   cd web && npx tsx tests/bench/entryModules.ts [--modules N]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { brotliCompressSync } from 'node:zlib';
import { build, type Rolldown } from 'vite';

const webRoot = join(import.meta.dirname, '../..');
const flag = process.argv.indexOf('--modules');
const listed = flag >= 0 ? Number(process.argv[flag + 1]) : 15;

/** The package of a module in node_modules, else its folder under src/, else its path. */
function groupOf(id: string): string {
  const path = relative(webRoot, id.replace(/\?.*$/, '').replace(/^\0/, ''));
  const inPackage = path.split('node_modules/').at(-1)!;
  if (inPackage !== path) {
    const [scope, name] = inPackage.split('/');
    return scope!.startsWith('@') ? `${scope}/${name}` : scope!;
  }
  const [top, folder] = path.split('/');
  return top === 'src' && folder && !folder.includes('.') ? `src/${folder}` : path;
}

const kB = (bytes: number) => `${(bytes / 1000).toFixed(1)} kB`;

const outDir = mkdtempSync(join(tmpdir(), 'corvane-entry-'));
try {
  const output = (await build({ root: webRoot, logLevel: 'warn', build: { outDir, write: false } })) as Rolldown.RolldownOutput;
  const chunks = output.output.filter((item): item is Rolldown.OutputChunk => item.type === 'chunk');
  const entry = chunks.find((chunk) => chunk.isEntry)!;
  const boot = chunks.find((chunk) => chunk.facadeModuleId?.endsWith('/src/app/boot.tsx'));
  for (const [name, chunk] of [['entry', entry], ['start', boot]] as const) {
    if (chunk) report(name, chunk);
  }
} finally {
  rmSync(outDir, { recursive: true, force: true });
}

function report(name: string, chunk: Rolldown.OutputChunk): void {
  const modules = Object.entries(chunk.modules).map(([id, module]) => ({ id, size: module.renderedLength }));
  const groups = new Map<string, number>();
  for (const { id, size } of modules) groups.set(groupOf(id), (groups.get(groupOf(id)) ?? 0) + size);
  const rendered = modules.reduce((sum, { size }) => sum + size, 0);

  console.log(`${name} chunk ${chunk.fileName}: ${kB(Buffer.byteLength(chunk.code))} minified, ` +
    `${kB(brotliCompressSync(chunk.code).length)} Brotli; ${modules.length} modules, ${kB(rendered)} rendered before minifying\n`);
  console.log('| package or folder | rendered | share |\n|---|---|---|');
  for (const [group, size] of [...groups].sort((a, b) => b[1] - a[1])) {
    console.log(`| ${group} | ${kB(size)} | ${((100 * size) / rendered).toFixed(1)} % |`);
  }
  console.log(`\nlargest ${listed} modules:`);
  for (const { id, size } of modules.sort((a, b) => b.size - a.size).slice(0, listed)) {
    console.log(`  ${kB(size).padStart(9)}  ${relative(webRoot, id)}`);
  }
  console.log(`\nthe ${name} chunk imports ${chunk.imports.length} chunks at once and ${chunk.dynamicImports.length} on demand\n`);
}
