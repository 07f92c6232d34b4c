// The two ways a shown document leaves the screen: the system's print dialog, and a PDF file
// written where the user chooses, for a host that can write one. The viewer lends two
// callbacks: entering print mode renders its print root, leaving it removes it.
import { isDesktop, loadHost } from '../platform/desktop';
import { downloadFileName } from '../ui/fileNames';

export type ExportResult = { kind: 'saved'; path: string } | { kind: 'dialog' };
export type PrintResult = { kind: 'dialog' };

export const PDF_POLL_MS = 250;
export const PDF_WAIT_MS = 60_000;
/** A print dialog that never reports its end leaves print mode after this long. */
export const PRINT_END_MS = 300_000;
export const PDF_NOT_WRITTEN = 'The PDF was not written in time.';

const DOCUMENT_EXTENSION = /\.(?:md|markdown|html|htm)$/i;

/** The PDF's name: the safe document name with its document extension replaced by ".pdf". */
export function pdfFileName(name: string): string {
  return `${downloadFileName(name).replace(DOCUMENT_EXTENSION, '')}.pdf`;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Two animation frames, so that the print root is laid out. */
async function afterLayout(): Promise<void> {
  await nextFrame();
  await nextFrame();
}

type Host = Awaited<ReturnType<typeof loadHost>>;

async function modifiedAt(host: Host, path: string): Promise<number | null> {
  try {
    return (await host.files.stat(path)).mtime;
  } catch {
    return null;
  }
}

/**
 * Waits until the file is written: not empty, newer than `previous` when there was a file
 * before, and of the same size at two polls in a row, so that a growing file does not count.
 */
async function waitForPdf(host: Host, path: string, previous: number | null): Promise<void> {
  const start = Date.now();
  let lastSize: number | null = null;
  while (Date.now() - start < PDF_WAIT_MS) {
    const info = await host.files.stat(path).catch(() => null);
    const counts = info !== null && info.size > 0 && (previous === null || (info.mtime !== null && info.mtime > previous));
    if (counts) {
      if (info.size === lastSize) return;
      lastSize = info.size;
    }
    await delay(PDF_POLL_MS);
  }
  throw new Error(PDF_NOT_WRITTEN);
}

/**
 * Opens the print dialog over the document; resolves as soon as it has been asked for. With a
 * PDF name the desktop's dialog offers that file in the Downloads folder to print to.
 */
export async function printDocument(enter: () => void, leave: () => void, pdfName?: string): Promise<PrintResult> {
  enter();
  await afterLayout();
  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    window.removeEventListener('afterprint', end);
    clearTimeout(timer);
    leave();
  };
  window.addEventListener('afterprint', end);
  const timer = setTimeout(end, PRINT_END_MS);
  try {
    if (isDesktop) await (await loadHost()).invoke('export_pdf', { path: null, name: pdfName ?? null });
    else window.print();
  } catch (error) {
    end();
    throw error;
  }
  return { kind: 'dialog' };
}

/**
 * Whether the host writes a PDF at a path it is given. The desktop host's export_pdf only opens
 * the print dialog and leaves the path unused, so asking where to save would end in the wait's
 * time-out every time; until a host can, Export PDF prints through the dialog, where the system
 * saves as PDF.
 */
export const HOST_WRITES_PDF: boolean = false;

/** Export PDF: a PDF file where the user chooses, when the host can write one; else the print dialog. */
export async function exportPdf(name: string, folder: string | null, enter: () => void, leave: () => void): Promise<ExportResult | null> {
  if (isDesktop && HOST_WRITES_PDF) return savePdf(name, folder, enter, leave);
  return printDocument(enter, leave, pdfFileName(name));
}

/**
 * Asks where to save, has the host write the PDF there and waits for it; null when the user
 * cancelled. Only for a host that writes a PDF at a path.
 */
export async function savePdf(name: string, folder: string | null, enter: () => void, leave: () => void): Promise<ExportResult | null> {
  const host = await loadHost();
  const fileName = pdfFileName(name);
  const defaultPath = await host.paths.join(folder ?? (await host.paths.downloadDir()), fileName);
  const path = await host.dialog.save({ defaultPath, filters: [{ name: 'PDF', extensions: ['pdf'] }] });
  if (path === null) return null;
  const previous = await modifiedAt(host, path);
  enter();
  try {
    await afterLayout();
    await host.invoke('export_pdf', { path });
    await waitForPdf(host, path, previous);
    return { kind: 'saved', path };
  } finally {
    leave();
  }
}
