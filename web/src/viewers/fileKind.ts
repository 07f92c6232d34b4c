/** The viewer a file gets; a file of no kind is not viewable. */
export type FileKind = 'step' | 'dxf' | 'markdown' | 'html' | 'image' | 'text';

const KINDS: readonly (readonly [FileKind, readonly string[]])[] = [
  ['step', ['.step', '.stp']],
  ['dxf', ['.dxf']],
  ['markdown', ['.md', '.markdown']],
  ['html', ['.html', '.htm']],
  ['image', ['.png', '.jpg', '.jpeg']],
  // Plain text, shown as written: price lists and part lists as CSV, notes, logs.
  ['text', ['.csv', '.txt', '.log']],
];

/** The kind of a file by the ending of its name, in any case; null when it has none. */
export function fileKindOf(name: string): FileKind | null {
  const lower = name.toLowerCase();
  return KINDS.find(([, endings]) => endings.some((ending) => lower.endsWith(ending)))?.[0] ?? null;
}

/** The last segment of a path inside an archive or a stored name with folders. */
export function lastSegment(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

const IMAGE_TYPES: Readonly<Record<string, string>> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg' };

/** The media type an image is handed to the platform with, by its extension. */
export function imageMimeType(name: string): string {
  const dot = name.lastIndexOf('.');
  const extension = dot >= 0 ? name.slice(dot + 1).toLowerCase() : '';
  // The extension is the file's own: looked up among the table's own entries only.
  return (Object.hasOwn(IMAGE_TYPES, extension) && IMAGE_TYPES[extension]) || 'application/octet-stream';
}
