// Where a process's memory lies, from /proc/<pid>/smaps: each mapping's PSS summed by what it
// maps. In WebKit's web process the small anonymous mappings are the JavaScript heap and
// WebKit's own allocator (their pages given back split the mappings, hence so many), `[heap]`
// is the C library's allocator (GTK, Mesa, fonts), the large anonymous ones are the C library's
// other arenas and big buffers (images, WebGL drawing buffers), and reservations of a gigabyte
// and more hold WebAssembly memories.
import { readFileSync } from 'node:fs';

export type MappingKind = 'small anonymous' | 'large anonymous' | 'reservations' | 'malloc heap' | 'files';

export type Breakdown = Record<MappingKind, { pssKib: number; mappings: number }>;

function kindOf(path: string, sizeKib: number): MappingKind {
  if (path === '[heap]') return 'malloc heap';
  if (path && !path.startsWith('[anon')) return 'files';
  if (sizeKib >= 1024 * 1024) return 'reservations';
  return sizeKib < 1024 ? 'small anonymous' : 'large anonymous';
}

/** The PSS of `pid` by kind of mapping (all zero once it is gone). */
export function smapsBreakdown(pid: number): Breakdown {
  const out = Object.fromEntries(
    (['small anonymous', 'large anonymous', 'reservations', 'malloc heap', 'files'] as const).map((kind) => [kind, { pssKib: 0, mappings: 0 }]),
  ) as Breakdown;
  let text = '';
  try {
    text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return out;
  }
  let kind: MappingKind | undefined;
  for (const line of text.split('\n')) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) {
      kind = kindOf(head[3]!.trim(), (parseInt(head[2]!, 16) - parseInt(head[1]!, 16)) / 1024);
      out[kind].mappings++;
      continue;
    }
    const pss = /^Pss:\s+(\d+)/.exec(line);
    if (pss && kind) out[kind].pssKib += Number(pss[1]);
  }
  return out;
}
