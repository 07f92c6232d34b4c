// The comments a revision carried, as its request stored them in the version's options.
import type { Json, JobOptions } from '../data/records';

export interface CarriedCommentText {
  id: string;
  text: string;
}

const isObject = (value: Json | undefined): value is { [key: string]: Json } =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The carried comments' ids and texts, in the request's order; elements of another shape are skipped. */
export function redoCommentTexts(options: JobOptions | null | undefined): CarriedCommentText[] {
  const redo = options?.redo;
  if (!isObject(redo) || !Array.isArray(redo.comments)) return [];
  return redo.comments.flatMap((comment) =>
    isObject(comment) && typeof comment.id === 'string' && typeof comment.text === 'string' ? [{ id: comment.id, text: comment.text }] : [],
  );
}
