// Database time: microsecond ISO timestamps that strictly grow, even within one millisecond,
// so that `updated_at` grows on every write as the program relies on.

export class Clock {
  private last = 0;

  /** The next timestamp, as Postgres prints `timestamptz` through the gateway. */
  now(): string {
    const micros = Math.max(Date.now() * 1000, this.last + 1);
    this.last = micros;
    const date = new Date(Math.floor(micros / 1000));
    const fraction = String(micros % 1_000_000).padStart(6, '0');
    return `${date.toISOString().slice(0, 19)}.${fraction}+00:00`;
  }
}
