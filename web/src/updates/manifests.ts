// Where the maker publishes updates: the backend's public bucket `app-updates`, read with plain
// web requests. Its address is built as the backend client builds it, without loading the
// client for it.
import { BACKEND_URL } from '../data/backendSettings';

export const UPDATES_BUCKET = 'app-updates';

/** A public bucket's address under the backend's storage, without a trailing "/". */
export function publicBucketUrl(backendUrl: string, bucket: string): string {
  const base = backendUrl.trim();
  const storage = new URL('storage/v1', base.endsWith('/') ? base : `${base}/`).href.replace(/\/$/, '');
  return encodeURI(`${storage}/object/public/${bucket}`);
}

/** The bucket's public address, without a trailing "/". */
export const UPDATES_BASE_URL = publicBucketUrl(BACKEND_URL, UPDATES_BUCKET);
export const DESKTOP_MANIFEST_URL = `${UPDATES_BASE_URL}/desktop/latest.json`;
export const WEB_MANIFEST_URL = `${UPDATES_BASE_URL}/web/latest.json`;

/** The storage answers 400 (or 404) for an object that is not there: nothing is published. */
export function notPublished(status: number): boolean {
  return status === 400 || status === 404;
}
