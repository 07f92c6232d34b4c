// Small facts drawn from the pack's parts and others.
import type { PackDocument, PackOther, PackPart } from './packDocument';

export interface PackCounts {
  sheet: number;
  manual: number;
  other: number;
  unfinished: number;
}

export function packCounts(pack: PackDocument): PackCounts {
  const ofKind = (kind: string) => pack.others.filter((other) => other.kind === kind).length;
  return { sheet: pack.parts.length, manual: ofKind('manual'), other: ofKind('other'), unfinished: ofKind('unfinished') };
}

/**
 * The folder of the flat patterns: the folder of the first part's DXF, or null when that has
 * none (no parts, an empty name, a bare file name or a leading slash).
 */
export function flatsFolder(pack: PackDocument): string | null {
  const dxf = pack.parts[0]?.files.dxf ?? '';
  const slash = dxf.indexOf('/');
  return slash > 0 ? dxf.slice(0, slash) : null;
}

/** How a fact of the part was arrived at, where that is worth saying. */
export type FactDerivation = 'mass' | 'model' | 'assumed' | 'scan';

const DERIVED_SOURCES: readonly string[] = ['mass', 'model', 'assumed'] satisfies FactDerivation[];

/** Per fact (`material`, `thickness`, …), how it was derived; the last source of a fact wins. */
export function factSources(part: PackPart): Map<string, FactDerivation> {
  const scanned = part.flags.includes('scan');
  const derived = new Map<string, FactDerivation>();
  for (const { field, source } of part.sources) {
    if (DERIVED_SOURCES.includes(source)) derived.set(field, source as FactDerivation);
    else if (source === 'drawing' && scanned) derived.set(field, 'scan');
  }
  return derived;
}

/** The constructs worth showing for an other; an unfinished item has not been judged yet. */
export function shownConstructs(other: PackOther): readonly string[] | null {
  return other.kind === 'unfinished' ? null : (other.constructs ?? null);
}
