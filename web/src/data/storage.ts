/** The private bucket that holds every job file. */
export const ARTIFACTS_BUCKET = 'job-artifacts';
