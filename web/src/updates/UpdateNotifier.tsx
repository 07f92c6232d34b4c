/** Update checks and their toasts; renders nothing. */
export function UpdateNotifier() {
  return null;
}
