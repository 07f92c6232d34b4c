// Version order and download progress, as the update client needs them.

/** Bytes so far and bytes expected (null when the server does not say). */
export interface Progress {
  downloaded: number;
  total: number | null;
}

function parts(version: string): { numbers: number[]; pre: string } {
  const bare = version.startsWith('v') ? version.slice(1) : version;
  const [core = '', pre = ''] = bare.split('-');
  const numbers = core.split('.').map((piece) => {
    const digits = /^\d+/.exec(piece);
    return digits ? Number.parseInt(digits[0], 10) : 0;
  });
  return { numbers, pre };
}

/**
 * A loose order of versions: the first three numbers (3+build counts 3, missing ones 0), then a
 * pre-release below its release and pre-releases in plain text order. Whatever follows a second
 * "-" is ignored.
 */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const left = parts(a);
  const right = parts(b);
  for (let i = 0; i < 3; i += 1) {
    const x = left.numbers[i] ?? 0;
    const y = right.numbers[i] ?? 0;
    if (x !== y) return x < y ? -1 : 1;
  }
  if (left.pre === right.pre) return 0;
  if (left.pre && right.pre) return left.pre < right.pre ? -1 : 1;
  return left.pre ? -1 : 1;
}

/** 0..100 for a progress bar; 0 while the total is unknown. */
export function downloadPercent(progress: Progress | null | undefined): number {
  if (!progress || !progress.total) return 0;
  return Math.min(100, (progress.downloaded / progress.total) * 100);
}
