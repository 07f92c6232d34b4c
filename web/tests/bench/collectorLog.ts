// The JavaScript heap's collections as JavaScriptCore logs them when the web process runs with
// JSC_logGC=1: one line where a collection starts (its kind) and one where it ends (the heap's
// size after it). A full collection's size after is what the page's objects still hold; an eden
// collection only looks at what is new, so the heap grows with garbage between full ones. Each
// JavaScript thread (the page's, each worker's) has a heap of its own, named in every line; the
// page's is the first one the web process makes.
const HEAP = /^\[GC<(0x[0-9a-f]+)>: /;
const START = /^\[GC<0x[0-9a-f]+>: START \S* ?\d+kb => (\w+)/;
const END = /^\[GC<0x[0-9a-f]+>: .*=> (\d+)kb, p=/;

interface Heap {
  fulls: number;
  inFull: boolean;
  /** After the last full collection. */
  liveKib?: number;
}

export class CollectorLog {
  private page: string | undefined;
  private readonly heaps = new Map<string, Heap>();

  /** Takes one line of the web process's error output; true when it was the collector's. */
  read(line: string): boolean {
    const name = HEAP.exec(line)?.[1];
    if (name === undefined) return line === 'GC END!';
    this.page ??= name;
    const heap = this.heaps.get(name) ?? { fulls: 0, inFull: false };
    this.heaps.set(name, heap);
    const start = START.exec(line);
    if (start) {
      heap.inFull = start[1] === 'FullCollection';
      if (heap.inFull) heap.fulls++;
    }
    const end = END.exec(line);
    if (end && heap.inFull) heap.liveKib = Number(end[1]);
    return true;
  }

  /** What the page's heap held after its last full collection (MB), if it had one. */
  pageLiveMb(): number | undefined {
    const liveKib = this.page === undefined ? undefined : this.heaps.get(this.page)?.liveKib;
    return liveKib === undefined ? undefined : liveKib / 1024;
  }

  pageFullCollections(): number {
    return this.page === undefined ? 0 : (this.heaps.get(this.page)?.fulls ?? 0);
  }
}
