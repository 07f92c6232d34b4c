// The backend's address and publishable key, fixed when the bundle is built
// (VITE_BACKEND_URL and VITE_BACKEND_KEY; see build-settings.ts).
declare const __CORVANE_BACKEND_URL__: string;
declare const __CORVANE_BACKEND_KEY__: string;

export const BACKEND_URL: string = __CORVANE_BACKEND_URL__;
export const BACKEND_PUBLISHABLE_KEY: string = __CORVANE_BACKEND_KEY__;

export const backendConfigured = BACKEND_PUBLISHABLE_KEY !== '';

export { AUTH_STORAGE_KEY } from './authStorageKey';

export const CONFIG_MISSING_WARNING =
  '[corvane] The backend is not configured: set VITE_BACKEND_URL and VITE_BACKEND_KEY in ' +
  'web/.env.development.local (copy web/.env.example) and build again.';
