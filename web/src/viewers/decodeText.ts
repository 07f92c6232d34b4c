/** A text file's characters: UTF-8 when the bytes are valid UTF-8, otherwise GBK (never fails). */
export function decodeText(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('gbk').decode(bytes);
  }
}
