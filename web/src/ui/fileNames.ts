// Names of files: the safe part of a storage object's name, a safe local file name, the
// numbered variants of a name that is taken, and which names are archives.

/** The name's extension starts at its last dot, unless that dot is its first character. */
export function splitExtension(name: string): { stem: string; extension: string } {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? { stem: name.slice(0, dot), extension: name.slice(dot) } : { stem: name, extension: '' };
}

const STORAGE_EXTENSION_MAX = 20;
const STORAGE_STEM_MAX = 120;

/** The part of a storage object's name that stands for the user's file name. */
export function storageSafeName(name: string): string {
  const { stem, extension } = splitExtension(name.normalize('NFKC'));
  const safeExtension = extension.replace(/[^A-Za-z0-9.]/g, '').slice(0, STORAGE_EXTENSION_MAX);
  const safeStem =
    stem
      .replace(/[^A-Za-z0-9._-]+/g, '_')
      .replace(/_+/g, '_')
      .replace(/^[_.]+/, '')
      .replace(/_+$/, '')
      .slice(0, STORAGE_STEM_MAX) || 'file';
  return safeStem + safeExtension;
}

/** Longest local file name, in UTF-8 bytes: what a Linux (and macOS) file system holds in one name. */
export const DOWNLOAD_NAME_MAX_BYTES = 255;

// Control characters (C0, DEL and C1), the characters Windows forbids in names, and the
// bidirectional controls, which can make "report\u202Efdp.exe" read as "reportexe.pdf".
const UNSAFE_NAME_CHARACTERS = /[\u0000-\u001f\u007f-\u009f:*?"<>|\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

// Windows gives these names to devices, with any extension and in any case.
const RESERVED_DEVICE_NAME = /^(?:CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(?:\.|$)/i;

/** A safe local file name for a name from anywhere (a stored path, an agent's output name). */
export function downloadFileName(name: string): string {
  const base = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
  let safe = base
    .replace(UNSAFE_NAME_CHARACTERS, '_')
    .replace(/^\.+/, '')
    .trim()
    .replace(/[. ]+$/, '');
  if (safe === '') return 'download';
  if (RESERVED_DEVICE_NAME.test(safe)) safe = `_${safe}`;
  return capBytes(safe, DOWNLOAD_NAME_MAX_BYTES);
}

const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

/** Cuts a name to `max` UTF-8 bytes, keeping its extension (when that leaves room) and never halving a character. */
function capBytes(name: string, max: number): string {
  if (utf8Bytes(name) <= max) return name;
  const { stem, extension } = splitExtension(name);
  const room = max - utf8Bytes(extension);
  if (room < 1) return cutBytes(name, max);
  return cutBytes(stem, room).trimEnd() + extension;
}

/** The longest start of a text within `max` UTF-8 bytes, whole code points only. */
export function cutBytes(text: string, max: number): string {
  let bytes = 0;
  let end = 0;
  for (const point of text) {
    bytes += utf8Bytes(point);
    if (bytes > max) break;
    end += point.length;
  }
  return text.slice(0, end);
}

/**
 * The name a version's file is saved under: the task's title, then the file's own name with the
 * version's number, as the ZIP bundles are named ("Bracket - 下料清单-R2.xlsx"), so that the files
 * of two jobs or two versions never read alike in the download folder.
 */
export function versionFileName(title: string, revision: number, name: string): string {
  const base = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
  const { stem, extension } = splitExtension(base);
  const numbered = revision > 0 ? `${stem}-R${revision}${extension}` : base;
  const prefix = title.trim();
  return prefix ? `${prefix} - ${numbered}` : numbered;
}

/** The first `max` UTF-16 units of a text, one fewer when the cut would halve a surrogate pair. */
export function cutUnits(text: string, max: number): string {
  const cut = text.slice(0, max);
  return /[\ud800-\udbff]$/.test(cut) ? cut.slice(0, -1) : cut;
}

/**
 * The names tried for a file, in order: the name itself, then "stem (2).ext", "stem (3).ext", …,
 * the stem shortened where the number would take the name past `DOWNLOAD_NAME_MAX_BYTES`.
 */
export function* numberedNames(name: string, count: number): Generator<string> {
  if (count < 1) return;
  yield name;
  const { stem, extension } = splitExtension(name);
  for (let n = 2; n <= count; n++) {
    const suffix = ` (${n})${extension}`;
    yield cutBytes(stem, Math.max(1, DOWNLOAD_NAME_MAX_BYTES - utf8Bytes(suffix))) + suffix;
  }
}

export const ARCHIVE_EXTENSIONS = ['.zip', '.7z', '.rar', '.tar', '.tar.gz', '.tgz', '.tar.bz2', '.tbz2', '.tar.xz', '.txz'] as const;

export function isArchiveName(name: string): boolean {
  const lower = name.toLowerCase();
  return ARCHIVE_EXTENSIONS.some((extension) => lower.endsWith(extension));
}
