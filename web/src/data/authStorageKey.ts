/** Local-storage key of the persisted sign-in session. */
export const AUTH_STORAGE_KEY = 'corvane-auth';
