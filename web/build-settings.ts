// Build settings of the web application: the backend's address and its publishable key are
// compiled into the bundle. Without settings the build points at the local stand-in.

export const STANDIN_URL = 'http://127.0.0.1:54421';
/** The stand-in's publishable key: public by nature, it grants only what any visitor may do. */
export const STANDIN_PUBLISHABLE_KEY = 'sb_publishable_corvane-local-standin-key000001';

export interface BackendSettings {
  url: string;
  publishableKey: string;
}

function jwtRole(token: string): string | undefined {
  const parts = token.split('.');
  if (parts.length !== 3) return undefined;
  try {
    const payload = JSON.parse(Buffer.from(parts[1]!, 'base64url').toString('utf8')) as unknown;
    if (payload && typeof payload === 'object' && 'role' in payload) return String(payload.role);
    return '';
  } catch {
    return undefined;
  }
}

/**
 * Refuses a key that grants more than a publishable key: a secret key, or a legacy JWT key
 * whose role is anything but "anon" (the service role above all). Such a key in the bundle
 * would hand every user the backend's full rights.
 */
export function checkPublishableKey(key: string): string | null {
  if (key.startsWith('sb_secret_')) return 'the publishable key is a secret key (sb_secret_…)';
  const role = jwtRole(key);
  if (role !== undefined && role !== 'anon') {
    return `the publishable key is a JWT with role "${role || 'none'}"; only an "anon" key may be embedded`;
  }
  return null;
}

/**
 * Reads VITE_BACKEND_URL and VITE_BACKEND_KEY. An unset or empty address means the stand-in;
 * an unset key means the stand-in's, while a key set to empty stays missing (the app warns).
 */
export function backendSettings(env: Record<string, string | undefined>): BackendSettings {
  const url = env.VITE_BACKEND_URL?.trim() || STANDIN_URL;
  const publishableKey = (env.VITE_BACKEND_KEY ?? STANDIN_PUBLISHABLE_KEY).trim();
  const refusal = checkPublishableKey(publishableKey);
  if (refusal) throw new Error(`VITE_BACKEND_KEY refused: ${refusal}`);
  return { url, publishableKey };
}

/** The compile-time constants the bundle reads (see src/data/backendSettings.ts). */
export function backendDefines(env: Record<string, string | undefined>): Record<string, string> {
  const settings = backendSettings(env);
  return {
    __CORVANE_BACKEND_URL__: JSON.stringify(settings.url),
    __CORVANE_BACKEND_KEY__: JSON.stringify(settings.publishableKey),
    // The maker's download site (a host name), named to users of the portable edition.
    __CORVANE_DOWNLOAD_SITE__: JSON.stringify(env.VITE_DOWNLOAD_SITE?.trim() ?? ''),
  };
}
