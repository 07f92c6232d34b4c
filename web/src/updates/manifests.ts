// Where the maker publishes updates: the backend's public bucket `app-updates`, addressed
// through the one backend client.
import { backendClient } from '../data/backendClient';

export const UPDATES_BUCKET = 'app-updates';

function publicUrl(path: string): string {
  return backendClient.storage.from(UPDATES_BUCKET).getPublicUrl(path).data.publicUrl;
}

/** The bucket's public address, without a trailing "/". */
export const UPDATES_BASE_URL = publicUrl('').replace(/\/+$/, '');
export const DESKTOP_MANIFEST_URL = `${UPDATES_BASE_URL}/desktop/latest.json`;
export const WEB_MANIFEST_URL = `${UPDATES_BASE_URL}/web/latest.json`;

/** The storage answers 400 (or 404) for an object that is not there: nothing is published. */
export function notPublished(status: number): boolean {
  return status === 400 || status === 404;
}
