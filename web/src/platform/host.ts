// The one typed adapter over the host's bridge object. Nothing else in the web application
// touches window.__CORVANE__ for calls; callers reach this module through `loadHost` in
// desktop.ts, so that it is fetched only on the desktop and only when first needed.

/** Request headers of a call with a raw body. */
export type HostHeaders = Record<string, string>;

/** A progress channel of one call; the host sends its messages in order, all before the answer. */
export interface HostChannel<T> {
  onmessage: ((message: T) => void) | undefined;
}

/** What the host's injected script defines on the page. */
export interface CorvaneBridge {
  invoke(command: string, args?: unknown, options?: { headers?: HostHeaders }): Promise<unknown>;
  Channel: new <T>(onmessage?: (message: T) => void) => HostChannel<T>;
  listen(event: string, handler: (event: { event: string; payload: unknown }) => void): () => void;
}

declare global {
  interface Window {
    __CORVANE__?: CorvaneBridge;
  }
}

function bridge(): CorvaneBridge {
  const found = window.__CORVANE__;
  if (!found) throw new Error('not running on the desktop');
  return found;
}

/** The host rejects with a plain English text; callers get an Error carrying it. */
function asError(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(typeof reason === 'string' ? reason : String(reason));
}

/** Calls a command of the host with a JSON object of arguments, or raw bytes and headers. */
export async function invoke<T = unknown>(command: string, args?: object | Uint8Array | ArrayBuffer, headers?: HostHeaders): Promise<T> {
  try {
    return (await bridge().invoke(command, args ?? {}, headers ? { headers } : undefined)) as T;
  } catch (reason) {
    throw asError(reason);
  }
}

/** A progress channel to pass among a call's arguments. */
export function channel<T>(onmessage: (message: T) => void): HostChannel<T> {
  const Channel = bridge().Channel;
  return new Channel<T>(onmessage);
}

/** Listens to a host event; answers the function that stops listening. */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  return bridge().listen(event, (message) => handler(message.payload as T));
}

/** The host's event after the window's size or maximized state changed. */
export const WINDOW_RESIZED_EVENT = 'corvane://window-resized';

export interface WindowResized {
  width: number;
  height: number;
  maximized: boolean;
}

/** The host's event when a print the page started failed after export_pdf answered. */
export const PRINT_FAILED_EVENT = 'corvane://print-failed';
export interface PrintFailed {
  message: string;
}

/** The host's event when a print wrote its PDF (the file offered in the download folder). */
export const FILE_WRITTEN_EVENT = 'corvane://file-written';
export interface FileWritten {
  path: string;
}

/** The current window. */
export const appWindow = {
  minimize: () => invoke<null>('window.minimize'),
  toggleMaximize: () => invoke<null>('window.toggle_maximize'),
  close: () => invoke<null>('window.close'),
  isMaximized: () => invoke<boolean>('window.is_maximized'),
  onResized: (handler: (size: WindowResized) => void) => listen<WindowResized>(WINDOW_RESIZED_EVENT, handler),
};

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface OpenDialogOptions extends SaveDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  recursive?: boolean;
}

export const dialog = {
  /** The chosen path, or null when cancelled. */
  save: (options: SaveDialogOptions) => invoke<string | null>('dialog.save', options),
  /** A folder whose contents (recursively) the page may then write. */
  openFolder: (options: Omit<OpenDialogOptions, 'directory' | 'multiple'> = {}) =>
    invoke<string | null>('dialog.open', { recursive: true, ...options, directory: true, multiple: false }),
};

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: number | null;
  atime: number | null;
  readonly: boolean;
}

export const files = {
  exists: (path: string) => invoke<boolean>('fs.exists', { path }),
  stat: (path: string) => invoke<FileInfo>('fs.stat', { path }),
  /** Writes the whole file; with `createNew` it fails when the file exists instead of replacing it. */
  writeFile: (path: string, bytes: Uint8Array | ArrayBuffer, options: { createNew?: boolean } = {}) =>
    invoke<null>('fs.write_file', bytes, {
      'x-path': encodeURIComponent(path),
      ...(options.createNew ? { 'x-create-new': 'true' } : {}),
    }),
  /** Opens a file for writing in chunks (truncated, or with `createNew` failing when it exists); answers its resource id. */
  open: (path: string, options: { createNew?: boolean } = {}) => invoke<number>('fs.open', { path, createNew: options.createNew ?? false }),
  /** Appends a chunk to a file opened with `open`; answers the bytes written. */
  write: (rid: number, chunk: Uint8Array | ArrayBuffer) => invoke<number>('fs.write', chunk, { 'x-rid': String(rid) }),
  close: (rid: number) => invoke<null>('resources.close', { rid }),
  /** Whether a write with `createNew` failed because the file is there already. */
  isExistsError: (error: unknown) => error instanceof Error && /file exists/i.test(error.message),
};

export const paths = {
  join: (...parts: string[]) => invoke<string>('path.join', { paths: parts }),
  downloadDir: () => invoke<string>('path.download_dir'),
};

export const opener = {
  openUrl: (url: string) => invoke<null>('opener.open_url', { url }),
  revealItemInDir: (path: string) => invoke<null>('opener.reveal_item_in_dir', { path }),
};
