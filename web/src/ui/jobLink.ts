// The route of a job named by an id that a worker or an agent wrote. Such an id goes into a
// path of the program, so anything but a job id ("../settings", "x?y") gives no link at all.

const JOB_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** The job's page, or null when the id is not a UUID. */
export function jobLink(id: string | null | undefined): string | null {
  return typeof id === 'string' && JOB_ID.test(id) ? `/jobs/${id}` : null;
}
