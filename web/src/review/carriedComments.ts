// The comments a revision carried, as its request stored them in the version's options.
import type { Json, JobOptions } from '../data/records';
import { locatorText, targetText, type CommentAnchor, type CommentView, type Translate } from './model';

export interface CarriedCommentText {
  id: string;
  text: string;
}

export interface CarriedComment extends CarriedCommentText {
  target: string | null;
  /** A part anchor rebuilt from the request's `where`. */
  anchor: CommentAnchor | null;
  /** The locator text the request stored. */
  locator: string | null;
}

type JsonObject = { [key: string]: Json };

const isObject = (value: Json | undefined): value is JsonObject =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const VIEWS: readonly string[] = ['header', 'overview', 'drawing', 'flat', '3d', 'card', 'facts'] satisfies readonly CommentView[];

function carriedElements(options: JobOptions | null | undefined): (JsonObject & { id: string; text: string })[] {
  const redo = options?.redo;
  if (!isObject(redo) || !Array.isArray(redo.comments)) return [];
  return redo.comments.filter(
    (comment): comment is JsonObject & { id: string; text: string } =>
      isObject(comment) && typeof comment.id === 'string' && typeof comment.text === 'string',
  );
}

function whereAnchor(where: Json | undefined, target: string | null): CommentAnchor | null {
  if (!isObject(where) || typeof where.view !== 'string' || !VIEWS.includes(where.view) || typeof where.label !== 'string') return null;
  const anchor: CommentAnchor = { kind: 'part', view: where.view as CommentView, target, label: where.label };
  const point = where.point;
  if (
    Array.isArray(point) &&
    point.length === 2 &&
    typeof point[0] === 'number' &&
    typeof point[1] === 'number' &&
    (where.space === 'image' || where.space === 'dxf')
  ) {
    anchor.point = [point[0], point[1]];
    anchor.space = where.space;
  }
  return anchor;
}

/** The carried comments, in the request's order; elements of another shape are skipped. */
export function redoComments(options: JobOptions | null | undefined): CarriedComment[] {
  return carriedElements(options).map((comment) => {
    const target = typeof comment.target === 'string' ? comment.target : null;
    const where = comment.where;
    return {
      id: comment.id,
      text: comment.text,
      target,
      locator: isObject(where) && typeof where.locator === 'string' ? where.locator : null,
      anchor: whereAnchor(where, target),
    };
  });
}

/** The carried comments' ids and texts, in the request's order; elements of another shape are skipped. */
export function redoCommentTexts(options: JobOptions | null | undefined): CarriedCommentText[] {
  return carriedElements(options).map(({ id, text }) => ({ id, text }));
}

/** Where a carried comment points. */
export function carriedLocator(comment: CarriedComment, t: Translate): string {
  if (comment.anchor) return locatorText(comment.anchor, t);
  if (comment.target === null) return t('review.wholeJob');
  return comment.locator ?? targetText(comment.target, t);
}
