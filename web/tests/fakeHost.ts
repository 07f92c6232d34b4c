// A stand-in for the desktop host's bridge object, for jsdom tests and for pages driven by
// Playwright. It records every call and answers as the host does, the close guard included.
// `installFakeHost` is self-contained (no imports, no outer names), so that Playwright can hand
// it to the page as an init script: `context.addInitScript(installFakeHost, options)`.

export interface FakeHostCall {
  command: string;
  args: unknown;
  headers?: Record<string, string>;
}

export interface FakeHostOptions {
  /**
   * Answers that replace the host's own, by command: a value, `{ error }` to fail, or (in jsdom
   * only) a function of the call's arguments and headers that answers or throws.
   */
  answers?: Record<string, unknown>;
  maximized?: boolean;
  downloadDir?: string;
}

export interface FakeHost {
  calls: FakeHostCall[];
  /** The unsaved flag as the host keeps it. */
  unsaved: boolean;
  maximized: boolean;
  minimized: boolean;
  closed: boolean;
  /** Paths written, with their sizes. */
  files: Record<string, number>;
  /** The command names called, in order. */
  commands(): string[];
  /** A close request from the system, as the window's own close button makes it. */
  requestClose(): void;
  emit(event: string, payload?: unknown): void;
  listeners(event: string): number;
}

export function installFakeHost(target: Window, options: FakeHostOptions = {}): FakeHost {
  const HOLD_WAIT_MS = 3000;
  const listeners = new Map<string, Set<(message: { event: string; payload: unknown }) => void>>();
  let heldAt: number | null = null;
  let nextChannel = 1;
  // Files opened for chunked writing, by resource id, with the bytes written so far.
  const openFiles = new Map<number, { path: string; size: number; createNew: boolean; failed?: boolean }>();
  let nextRid = 1;

  const host: FakeHost = {
    calls: [],
    unsaved: false,
    maximized: options.maximized ?? false,
    minimized: false,
    closed: false,
    files: {},
    commands: () => host.calls.map((call) => call.command),
    requestClose: () => closeRequested(),
    emit(event, payload = null) {
      for (const handler of Array.from(listeners.get(event) ?? [])) handler({ event, payload });
    },
    listeners: (event) => listeners.get(event)?.size ?? 0,
  };

  // The close guard: an unsaved page holds the close once and is told; a second request made
  // 3 s or more after a hold that was never acknowledged goes through.
  function closeRequested(): void {
    if (host.closed) return;
    const now = Date.now();
    if (host.unsaved && (heldAt === null || now - heldAt < HOLD_WAIT_MS)) {
      if (heldAt === null) heldAt = now;
      host.emit('corvane://close-held', null);
      return;
    }
    host.closed = true;
  }

  function resized(): void {
    host.emit('corvane://window-resized', { width: 1280, height: 840, maximized: host.maximized });
  }

  // A name holds 255 bytes on Linux.
  function checkName(path: string): void {
    if (new TextEncoder().encode(path.slice(path.lastIndexOf('/') + 1)).length > 255) throw `cannot open ${path}: File name too long`;
  }

  const bytesOf = (body: unknown) => (body instanceof ArrayBuffer ? body.byteLength : body instanceof Uint8Array ? body.byteLength : 0);

  function answer(command: string, args: Record<string, unknown>, headers: Record<string, string>): unknown {
    switch (command) {
      case 'set_unsaved':
        if (typeof args.unsaved !== 'boolean') throw `invalid args \`unsaved\` for command \`set_unsaved\`: expected a boolean`;
        host.unsaved = args.unsaved;
        heldAt = null;
        return null;
      case 'close_held_heard':
        heldAt = null;
        return null;
      case 'window.close':
        closeRequested();
        return null;
      case 'window.minimize':
        host.minimized = true;
        return null;
      case 'window.toggle_maximize':
        host.maximized = !host.maximized;
        resized();
        return null;
      case 'window.is_maximized':
        return host.maximized;
      case 'window.start_dragging':
      case 'opener.open_url':
      case 'opener.reveal_item_in_dir':
        return null;
      case 'path.download_dir':
        return options.downloadDir ?? '/home/user/Downloads';
      case 'path.join':
        return (args.paths as string[]).join('/').replace(/\/+/g, '/');
      case 'fs.exists':
        return String(args.path) in host.files;
      case 'fs.stat': {
        const path = String(args.path);
        if (!(path in host.files)) throw `failed to stat ${path}: No such file or directory`;
        return { isFile: true, isDirectory: false, isSymlink: false, size: host.files[path], mtime: Date.now(), atime: Date.now(), readonly: false };
      }
      case 'fs.write_file': {
        const path = decodeURIComponent(headers['x-path'] ?? '');
        checkName(path);
        if (headers['x-create-new'] === 'true' && path in host.files) throw `file exists: ${path}`;
        host.files[path] = bytesOf(args);
        return null;
      }
      case 'fs.open': {
        const path = String(args.path);
        checkName(path);
        if (args.createNew === true && path in host.files) throw `file exists: ${path}`;
        openFiles.set(nextRid, { path, size: 0, createNew: args.createNew === true });
        return nextRid++;
      }
      case 'fs.write': {
        const open = openFiles.get(Number(headers['x-rid']));
        if (open === undefined) throw `no open file with resource id ${headers['x-rid']}`;
        open.size += bytesOf(args);
        return bytesOf(args);
      }
      case 'resources.close': {
        // As the host does: the file gets its name only now, whole.
        const open = openFiles.get(Number(args.rid));
        if (!open || !openFiles.delete(Number(args.rid))) throw `no open file with resource id ${String(args.rid)}`;
        if (open.failed) throw `nothing was saved as ${open.path}: a write failed`;
        if (open.createNew && open.path in host.files) throw `file exists: ${open.path}`;
        host.files[open.path] = open.size;
        return null;
      }
      case 'dialog.save':
      case 'dialog.open':
        return null;
      case 'export_pdf':
        return 'printDialog';
      case 'app_restart':
        return new Promise(() => undefined);
      case 'web_update_status':
      case 'web_update_install':
      case 'web_update_apply':
      case 'web_update_confirm':
      case 'web_update_reset':
        throw 'web updates are not available in this build';
      case 'app_update_check':
      case 'app_update_install':
        throw 'program updates are not available in this build';
      default:
        throw `command ${command} not found`;
    }
  }

  class Channel<T> {
    readonly id = nextChannel++;
    onmessage: ((message: T) => void) | undefined;
    constructor(onmessage?: (message: T) => void) {
      this.onmessage = onmessage;
    }
    toJSON() {
      return { __CORVANE_CHANNEL__: this.id };
    }
  }

  const bridge = {
    invoke(command: string, args: unknown = {}, callOptions: { headers?: Record<string, string> } = {}) {
      const headers = callOptions.headers ?? {};
      host.calls.push({ command, args, ...(callOptions.headers ? { headers } : {}) });
      return new Promise((resolve, reject) => {
        // Like the real bridge, every answer arrives after the call returned.
        setTimeout(() => {
          try {
            const replaced = options.answers && Object.prototype.hasOwnProperty.call(options.answers, command);
            const given = replaced ? options.answers![command] : undefined;
            if (replaced && given && typeof given === 'object' && 'error' in given) throw (given as { error: unknown }).error;
            if (typeof given === 'function') resolve(given(args, headers));
            else resolve(replaced ? given : answer(command, args as Record<string, unknown>, headers));
          } catch (error) {
            // A failed chunk spoils its file, as on the host.
            if (command === 'fs.write') {
              const open = openFiles.get(Number(headers['x-rid']));
              if (open) open.failed = true;
            }
            reject(error);
          }
        }, 0);
      });
    },
    Channel,
    listen(event: string, handler: (message: { event: string; payload: unknown }) => void) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      const entry = (message: { event: string; payload: unknown }) => handler(message);
      listeners.get(event)!.add(entry);
      return () => void listeners.get(event)?.delete(entry);
    },
  };

  // The host's page rule for its title bar: a primary press in a drag region moves the window
  // (a double click maximizes), unless on its composed path up to the innermost element carrying
  // the attribute ("false": no region) there is a control, or a custom element the page placed in
  // the region; the region's own shadow tree belongs to the region.
  const CONTROLS =
    'a, button, input, select, textarea, label, summary, [contenteditable]:not([contenteditable="false"]), [tabindex]:not([tabindex="-1"]), ' +
    ['button', 'link', 'checkbox', 'radio', 'switch', 'tab', 'option', 'combobox', 'listbox', 'slider', 'spinbutton', 'textbox', 'searchbox']
      .map((role) => `[role="${role}"]`)
      .join(', ') +
    ', [role^="menu"]';
  const movesWindow = (event: MouseEvent) => {
    const path = event.composedPath();
    const at = path.findIndex((node) => node instanceof Element && node.hasAttribute('data-corvane-drag-region'));
    if (at < 0) return false;
    const region = path[at] as Element;
    if (region.getAttribute('data-corvane-drag-region') === 'false') return false;
    return path.slice(0, at + 1).every(
      (node, i) =>
        !(node instanceof Element) ||
        (!node.matches(CONTROLS) && !(i < at && node.localName.includes('-') && node.getRootNode() !== region.shadowRoot)),
    );
  };
  target.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !movesWindow(event)) return;
    event.preventDefault();
    void bridge.invoke(event.detail === 2 ? 'window.toggle_maximize' : 'window.start_dragging').catch(() => undefined);
  });

  Object.defineProperty(target, '__CORVANE__', { value: Object.freeze(bridge), configurable: true });
  Object.defineProperty(target, '__fakeHost', { value: host, configurable: true });
  return host;
}
