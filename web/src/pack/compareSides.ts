// One id on one side of a pack compare: the version's part with its position, or its other.
import type { PackVersionRead } from './packChain';
import type { PackOther, PackPart } from './packDocument';

export interface SheetSide {
  version: PackVersionRead;
  part: PackPart;
  index: number;
}

export interface OtherSide {
  version: PackVersionRead;
  other: PackOther;
}

export function sheetSideOf(version: PackVersionRead | undefined, id: string): SheetSide | null {
  const index = version ? version.pack.parts.findIndex((part) => part.id === id) : -1;
  return version && index >= 0 ? { version, part: version.pack.parts[index]!, index } : null;
}

export function otherSideOf(version: PackVersionRead | undefined, id: string): OtherSide | null {
  const other = version?.pack.others.find((o) => o.id === id);
  return version && other ? { version, other } : null;
}

/** The ids of a version's parts and others, which a process card must not be mistaken for. */
export const packIdsOf = (version: PackVersionRead): Set<string> => new Set([...version.pack.parts.map((p) => p.id), ...version.pack.others.map((o) => o.id)]);
