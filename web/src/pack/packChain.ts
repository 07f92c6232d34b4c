// The versions a pack compare walks and what it reads of each: the path through the nearest
// common base, its steps with the version that made each, a version's pack read once per
// downloaded buffer, and the flat answers of one step.
import { stepVersions, versionPath } from '../data/jobModel';
import type { Job, JobArtifact } from '../data/records';
import { parsePack, type PackDocument } from './packDocument';
import { packEntries, type PackEntry } from './packEntries';
import { splitPackNotes, type SplitNotes } from './packNotes';
import type { FlatTools } from './useFlatSameness';

export interface PackVersionRead {
  job: Job;
  pack: PackDocument;
  /** The `pack.json` text. */
  text: string;
  notes: SplitNotes;
  byName: ReadonlyMap<string, JobArtifact>;
}

/** A pair of the path compared, by index, and the index of the version made in that step. */
export interface CompareStep {
  x: number;
  y: number;
  maker: number;
}

type PathRow = Pick<Job, 'id' | 'base_job_id'>;

/** From the older version up to the nearest common base and down to the newer; the pair itself without one. */
export function comparePath<V extends PathRow>(older: V, newer: V, byId: ReadonlyMap<string, V>): V[] {
  const path = versionPath(older, newer, byId);
  return path.length < 2 ? [older, newer] : path;
}

/** The steps of a path; with more than two versions the direct pair comes first, made by the newer. */
export function compareSteps(path: readonly PathRow[]): CompareStep[] {
  const makers = stepVersions(path);
  const steps = makers.map((made, t) => ({ x: t, y: t + 1, maker: made.id === path[t]!.id ? t : t + 1 }));
  const last = path.length - 1;
  return path.length > 2 ? [{ x: 0, y: last, maker: last }, ...steps] : steps;
}

export interface PackBytesRead {
  text: string;
  pack: PackDocument;
  notes: SplitNotes;
  entries: Map<string, PackEntry>;
}

// The file cache hands every reader the same buffer, so a pack is parsed once per download.
const readOfBytes = new WeakMap<Uint8Array, PackBytesRead | null>();

/** A pack file's bytes read for the compare; null unless both the pack reader and the entries read them. */
export function readPackVersion(bytes: Uint8Array): PackBytesRead | null {
  if (readOfBytes.has(bytes)) return readOfBytes.get(bytes)!;
  const text = new TextDecoder().decode(bytes);
  const pack = parsePack(text);
  const entries = packEntries(text);
  const read = pack && entries ? { text, pack, notes: splitPackNotes(pack), entries } : null;
  readOfBytes.set(bytes, read);
  return read;
}

export interface FlatSide {
  entries: ReadonlyMap<string, PackEntry>;
  byName: ReadonlyMap<string, Pick<JobArtifact, 'storage_path'>>;
}

export interface StepFlats {
  /** id → flat bytes equal, for the parts of both sides that have an answer. */
  flats: Map<string, boolean>;
  /** Parts whose flats are still downloading. */
  awaiting: string[];
  /** A flat of the step could not be downloaded. */
  lost: boolean;
}

/**
 * The flat answers of one step. In a chain step a part the maker named that changed anyway
 * needs no flat comparison. Two parts that both have no flat pattern have equal flats; a flat
 * named but not among the version's outputs counts as different. `note` learns the paths that
 * are still being waited for, each with the side whose file it is.
 */
export function stepFlats(x: FlatSide, y: FlatSide, named: ReadonlySet<string>, chain: boolean, tools: FlatTools, note: (path: string, side: 'x' | 'y') => void): StepFlats {
  const flats = new Map<string, boolean>();
  const awaiting: string[] = [];
  let lost = false;
  for (const [id, older] of x.entries) {
    const newer = y.entries.get(id);
    if (!newer) continue;
    if (chain && older.json !== newer.json && named.has(id)) continue;
    if (!older.flat && !newer.flat) {
      flats.set(id, true);
      continue;
    }
    const a = older.flat ? x.byName.get(older.flat)?.storage_path : undefined;
    const b = newer.flat ? y.byName.get(newer.flat)?.storage_path : undefined;
    if (!a || !b) {
      flats.set(id, false);
      continue;
    }
    const same = tools.sameFlats(a, b);
    if (same !== undefined) {
      flats.set(id, same);
      continue;
    }
    note(a, 'x');
    note(b, 'y');
    if (tools.lost(a) || tools.lost(b)) {
      flats.set(id, false);
      lost = true;
    } else awaiting.push(id);
  }
  return { flats, awaiting, lost };
}
