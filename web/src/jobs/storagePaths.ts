// Where a stored object's path lies: the rule that keeps a file row to its own job's folder.

/** True for a path below the folder that no "", "." or ".." segment can lead out of. */
export function isBelow(path: string, folder: string): boolean {
  return path.startsWith(`${folder}/`) && path.split('/').every((segment) => segment !== '' && segment !== '.' && segment !== '..');
}
