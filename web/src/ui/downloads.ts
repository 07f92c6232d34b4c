// Saving files for the user: on the desktop into the download folder under a name that never
// replaces an existing file, with the save dialog as the fall-back; in a browser as a download.
import { isDesktop, loadHost, type Host } from '../platform/desktop';
import { translator } from '../i18n/translator';
import { downloadFileName, numberedNames } from './fileNames';
import { SaveFailedError, saveFailureReasonKey } from './saveFailure';
import { showNoticeToast } from './toast';

/** How many names ("report.pdf", "report (2).pdf", …) are tried before the save dialog is asked. */
export const UNIQUE_NAME_TRIES = 1000;
/** Files up to this size go to the host in one call; larger ones in chunks of this size. */
export const WRITE_CHUNK_BYTES = 8 * 1024 * 1024;
/** A browser download's object URL is kept this long, so that the download can start. */
export const OBJECT_URL_LIFETIME_MS = 10_000;

export interface SaveOptions {
  /** The chosen download folder, or null for the system's Downloads folder. */
  dir: string | null;
  /** Always ask where to save. */
  ask: boolean;
}

/** The system's Downloads folder on the desktop; null in a browser. */
export async function defaultDownloadDir(): Promise<string | null> {
  if (!isDesktop) return null;
  return (await loadHost()).paths.downloadDir();
}

/**
 * Writes a blob to a path; a large one in chunks, so that no single call carries all of it. The
 * host puts the file under its name only when it is whole: at the end of the one call, or at the
 * close after chunks that all went in (a close after a failed chunk drops it). A chunk that
 * could not even be read here leaves the file open and unnamed until the program ends, as a
 * close would put the part that was written under the name.
 */
async function writeBlob(host: Host, path: string, blob: Blob, createNew: boolean): Promise<void> {
  if (blob.size <= WRITE_CHUNK_BYTES) {
    await host.files.writeFile(path, await blob.arrayBuffer(), { createNew });
    return;
  }
  const rid = await host.files.open(path, { createNew });
  for (let offset = 0; offset < blob.size; offset += WRITE_CHUNK_BYTES) {
    const chunk = await blob.slice(offset, offset + WRITE_CHUNK_BYTES).arrayBuffer();
    try {
      await host.files.write(rid, chunk);
    } catch (error) {
      await host.files.close(rid).catch(() => undefined);
      throw error;
    }
  }
  await host.files.close(rid);
}

/**
 * Writes the blob into the folder under the first free name among `name`, "stem (2).ext", …,
 * and answers its path. Each try creates the file only if it does not exist, so a file that
 * appears meanwhile is never replaced; after `UNIQUE_NAME_TRIES` names it gives up.
 */
export async function uniqueDownloadPath(folder: string, name: string, blob: Blob): Promise<string> {
  const host = await loadHost();
  for (const candidate of numberedNames(name, UNIQUE_NAME_TRIES)) {
    const path = await host.paths.join(folder, candidate);
    try {
      await writeBlob(host, path, blob, true);
      return path;
    } catch (error) {
      if (!host.files.isExistsError(error)) throw error;
    }
  }
  throw new Error(`The first ${UNIQUE_NAME_TRIES} names for ${name} are all taken in ${folder}`);
}

function browserDownload(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}

/**
 * Saves a file for the user and answers where: the saved path on the desktop, the file name in
 * a browser, or null when the user cancelled the save dialog.
 */
export async function saveDownload(blob: Blob, name: string, { dir, ask }: SaveOptions): Promise<string | null> {
  const fileName = downloadFileName(name);
  if (!isDesktop) {
    browserDownload(blob, fileName);
    return fileName;
  }
  const host = await loadHost();
  // The host answers no folder when the system's Downloads folder may not be used (a link to the home folder).
  const folder = dir || (await host.paths.downloadDir());
  if (!ask) {
    if (!folder) {
      showNoticeToast('warning', translator.t('job.noDownloadFolder'));
    } else {
      try {
        return await uniqueDownloadPath(folder, fileName, blob);
      } catch (error) {
        console.warn('Saving to the download folder failed; asking where to save', error);
        showNoticeToast('warning', translator.t('job.downloadFolderFailed', { folder, reason: translator.t(saveFailureReasonKey(error)) }));
      }
    }
  }
  const chosen = await host.dialog.save({ defaultPath: folder ? await host.paths.join(folder, fileName) : fileName });
  if (chosen === null) return null;
  try {
    // The user chose this path, so a file there is replaced.
    await writeBlob(host, chosen, blob, false);
  } catch (error) {
    throw new SaveFailedError(chosen, error);
  }
  return chosen;
}

/** A folder chosen in the system's folder dialog, which the program may then write below; null when cancelled. */
export async function pickFolder(start?: string | null): Promise<string | null> {
  return (await loadHost()).dialog.openFolder(start ? { defaultPath: start } : {});
}

/** Shows the file in the system's file manager. */
export async function revealInFolder(path: string): Promise<void> {
  await (await loadHost()).opener.revealItemInDir(path);
}
