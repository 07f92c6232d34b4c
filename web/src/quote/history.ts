// The undo history of whole documents. It owns what is pushed and never changes it; callers push
// a fresh copy.
import type { Doc } from './records';

export class DocHistory {
  readonly limit: number;
  docs: Doc[];
  at: number;

  constructor(initial: Doc, limit = 100) {
    this.limit = limit;
    this.docs = [initial];
    this.at = 0;
  }

  get current(): Doc {
    return this.docs[this.at]!;
  }

  get canUndo(): boolean {
    return this.at > 0;
  }

  get canRedo(): boolean {
    return this.at < this.docs.length - 1;
  }

  push(doc: Doc): void {
    this.docs = this.docs.slice(0, this.at + 1);
    this.docs.push(doc);
    if (this.docs.length > this.limit) this.docs = this.docs.slice(this.docs.length - this.limit);
    this.at = this.docs.length - 1;
  }

  /** Starts again from one document, with nothing to undo or redo. */
  reset(initial: Doc): void {
    this.docs = [initial];
    this.at = 0;
  }

  undo(): Doc | null {
    if (!this.canUndo) return null;
    this.at -= 1;
    return this.current;
  }

  redo(): Doc | null {
    if (!this.canRedo) return null;
    this.at += 1;
    return this.current;
  }
}
