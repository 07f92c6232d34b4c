// Names and texts from outside (file names, archive entries, job titles, workers' names, the lines
// of a text file) shown so that they read as the characters they hold.

/**
 * The bidirectional controls: embeddings, overrides, isolates and marks. One of them in a name
 * makes its characters read in another order ("name-\u202Efdp.exe.txt" shows as "name-txt.exe.pdf");
 * an isolating element keeps that from reaching past the name, not from acting inside it.
 */
const BIDI_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** The text with each bidirectional control written as its code point, as ‹U+202E›. */
export function markBidiControls(text: string): string {
  return text.replace(BIDI_CONTROLS, (control) => `‹U+${control.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}›`);
}

/**
 * A name or short text from outside, isolated from the text around it and with its
 * bidirectional controls shown as code points.
 */
export function OutsideText({ text }: { text: string }) {
  return <bdi>{markBidiControls(text)}</bdi>;
}
