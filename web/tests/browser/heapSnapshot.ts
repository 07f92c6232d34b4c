// Reads a page's JavaScript heap through the DevTools protocol: which DOM nodes are detached
// (no longer in any document, yet kept alive), how many bytes the page's array buffers hold,
// and what keeps a node alive (its shortest retaining path from the heap's roots).
import type { Page } from 'playwright-core';

interface Graph {
  names: string[];
  types: string[];
  nodeType: Int32Array;
  nodeName: Int32Array;
  nodeSize: Float64Array;
  detachedness: Int8Array;
  firstEdge: Int32Array;
  edgeType: Int32Array;
  edgeName: Int32Array;
  edgeTo: Int32Array;
  edgeTypes: string[];
}

export interface HeapReport {
  /** Detached nodes by their heap name ("Detached ShadowRoot", "Detached HTMLDivElement"…). */
  detached: Map<string, number>;
  /** Detached shadow roots. */
  detachedShadowRoots: number;
  /** Bytes held by the page's array buffers' stores. */
  arrayBufferBytes: number;
  /** For a few detached shadow roots, the names along the path that keeps each alive. */
  shadowRootRetainers: string[][];
}

/** Takes a heap snapshot of the page (after two garbage collections) and reads it. */
export async function readHeap(page: Page, { paths = 0 }: { paths?: number } = {}): Promise<HeapReport> {
  const cdp = await page.context().newCDPSession(page);
  const chunks: string[] = [];
  cdp.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) => chunks.push(chunk));
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false, captureNumericValue: false } as never);
  await cdp.send('HeapProfiler.disable');
  await cdp.detach();
  return report(graphOf(JSON.parse(chunks.join(''))), paths);
}

// The snapshot's format is described by its own `meta`: flat arrays of node and edge fields.
function graphOf(snapshot: {
  snapshot: { meta: { node_fields: string[]; node_types: [string[]]; edge_fields: string[]; edge_types: [string[]] } };
  nodes: number[];
  edges: number[];
  strings: string[];
}): Graph {
  const { meta } = snapshot.snapshot;
  const nf = meta.node_fields;
  const ef = meta.edge_fields;
  const width = nf.length;
  const count = snapshot.nodes.length / width;
  const at = (field: string) => nf.indexOf(field);
  const [type, name, size, edges, detached] = ['type', 'name', 'self_size', 'edge_count', 'detachedness'].map(at) as [number, number, number, number, number];
  const graph: Graph = {
    names: snapshot.strings,
    types: meta.node_types[0],
    nodeType: new Int32Array(count),
    nodeName: new Int32Array(count),
    nodeSize: new Float64Array(count),
    detachedness: new Int8Array(count),
    firstEdge: new Int32Array(count + 1),
    edgeType: new Int32Array(snapshot.edges.length / ef.length),
    edgeName: new Int32Array(snapshot.edges.length / ef.length),
    edgeTo: new Int32Array(snapshot.edges.length / ef.length),
    edgeTypes: meta.edge_types[0],
  };
  let edge = 0;
  for (let n = 0; n < count; n++) {
    const base = n * width;
    graph.nodeType[n] = snapshot.nodes[base + type]!;
    graph.nodeName[n] = snapshot.nodes[base + name]!;
    graph.nodeSize[n] = snapshot.nodes[base + size]!;
    graph.detachedness[n] = detached >= 0 ? snapshot.nodes[base + detached]! : 0;
    graph.firstEdge[n] = edge;
    edge += snapshot.nodes[base + edges]!;
  }
  graph.firstEdge[count] = edge;
  const [eType, eName, eTo] = ['type', 'name_or_index', 'to_node'].map((field) => ef.indexOf(field)) as [number, number, number];
  for (let e = 0; e < graph.edgeTo.length; e++) {
    const base = e * ef.length;
    graph.edgeType[e] = snapshot.edges[base + eType]!;
    graph.edgeName[e] = snapshot.edges[base + eName]!;
    graph.edgeTo[e] = snapshot.edges[base + eTo]! / width;
  }
  return graph;
}

function report(graph: Graph, paths: number): HeapReport {
  const detached = new Map<string, number>();
  const shadowRoots: number[] = [];
  let arrayBufferBytes = 0;
  const count = graph.nodeType.length;
  for (let n = 0; n < count; n++) {
    const name = graph.names[graph.nodeName[n]!]!;
    if (graph.types[graph.nodeType[n]!] === 'native' && graph.detachedness[n] === 2) {
      const label = name.startsWith('Detached ') ? name : `Detached ${name}`;
      detached.set(label, (detached.get(label) ?? 0) + 1);
      if (/ShadowRoot|#document-fragment/.test(name)) shadowRoots.push(n);
    }
    if (name === 'system / JSArrayBufferData') arrayBufferBytes += graph.nodeSize[n]!;
  }
  return {
    detached,
    detachedShadowRoots: shadowRoots.length,
    arrayBufferBytes,
    shadowRootRetainers: shadowRoots.slice(0, paths).map((node) => retainingPath(graph, node)),
  };
}

/** The shortest path from the heap's root to the node over strong edges, as names. */
function retainingPath(graph: Graph, target: number): string[] {
  const count = graph.nodeType.length;
  const from = new Int32Array(count).fill(-1);
  const via = new Int32Array(count).fill(-1);
  from[0] = 0;
  const queue = [0];
  const weak = graph.edgeTypes.indexOf('weak');
  for (let head = 0; head < queue.length && from[target] === -1; head++) {
    const node = queue[head]!;
    for (let e = graph.firstEdge[node]!; e < graph.firstEdge[node + 1]!; e++) {
      const to = graph.edgeTo[e]!;
      if (graph.edgeType[e] === weak || from[to] !== -1) continue;
      from[to] = node;
      via[to] = e;
      queue.push(to);
    }
  }
  const names: string[] = [];
  for (let node = target; node > 0 && from[node] !== -1; node = from[node]!) {
    const e = via[node]!;
    const edgeKind = graph.edgeTypes[graph.edgeType[e]!];
    const edgeLabel = edgeKind === 'element' || edgeKind === 'hidden' ? `[${graph.edgeName[e]}]` : graph.names[graph.edgeName[e]!];
    names.unshift(`${graph.names[graph.nodeName[node]!]!.slice(0, 80)} ←${edgeLabel}`);
  }
  return names;
}
