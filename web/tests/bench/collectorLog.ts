// The JavaScript heap's collections as JavaScriptCore logs them when the web process runs with
// JSC_logGC=1: one line where a collection starts (its kind) and one where it ends (the heap's
// size after it). A full collection's size after is what the page's objects still hold; an eden
// collection only looks at what is new, so the heap grows with garbage between full ones. Each
// JavaScript thread (the page's, each worker's) has a heap of its own; the page's is the one
// collected most often.
const START = /^\[GC<(0x[0-9a-f]+)>: START \S* ?(\d+)kb => (\w+)/;
const END = /^\[GC<(0x[0-9a-f]+)>: .*=> (\d+)kb, p=/;

interface Heap {
  collections: number;
  fulls: number;
  full: boolean;
  /** After the last full collection. */
  liveKib?: number;
}

export class CollectorLog {
  private readonly heaps = new Map<string, Heap>();

  /** Takes one line of the web process's error output; true when it was the collector's. */
  read(line: string): boolean {
    const start = START.exec(line);
    if (start) {
      const heap = this.heaps.get(start[1]!) ?? { collections: 0, fulls: 0, full: false };
      heap.collections++;
      heap.full = start[3] === 'FullCollection';
      if (heap.full) heap.fulls++;
      this.heaps.set(start[1]!, heap);
      return true;
    }
    const end = END.exec(line);
    if (end) {
      const heap = this.heaps.get(end[1]!);
      if (heap?.full) heap.liveKib = Number(end[2]);
      return true;
    }
    return line.startsWith('[GC<') || line === 'GC END!';
  }

  private page(): Heap | undefined {
    let page: Heap | undefined;
    for (const heap of this.heaps.values()) if (!page || heap.collections > page.collections) page = heap;
    return page;
  }

  /** What the page's heap held after its last full collection (MB), if it had one. */
  pageLiveMb(): number | undefined {
    const liveKib = this.page()?.liveKib;
    return liveKib === undefined ? undefined : liveKib / 1024;
  }

  pageFullCollections(): number {
    return this.page()?.fulls ?? 0;
  }
}
