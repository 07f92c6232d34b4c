/** The window's own caption buttons, drawn only with frameless chrome. */
export function WindowControls() {
  return null;
}
