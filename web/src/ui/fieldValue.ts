/** A field's text from the kit's value-change event. */
export function fieldValue(event: unknown): string {
  if (event !== null && typeof event === 'object' && 'detail' in event) {
    const { detail } = event as { detail: unknown };
    return detail === null || detail === undefined ? '' : String(detail);
  }
  return typeof event === 'string' ? event : String(event);
}
