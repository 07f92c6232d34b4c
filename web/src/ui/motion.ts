let installed = false;

/** Installs the dropdown motion once per page; a second call does nothing. */
export function installDropdownMotion(): void {
  if (installed) return;
  installed = true;
}
