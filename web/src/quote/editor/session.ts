// The editing session of one mounted quotation editor: the saved document and its history, the
// shown sheet, the open inline editor and popover, and the focus requests that reopen a value
// after the documents were rendered anew. Every accepted change is priced with the engine in the
// page, which reads, prices and writes again only the items the change touched, and becomes a new
// document in the history.
import type { TFunction } from 'i18next';
import { failureText } from '../../ui/format';
import { changedPaths } from '../changes';
import { setPartMaterial } from '../documents';
import { effectivePricing, previewQuotation, type PreviewDocuments, type QuoteEngine } from '../engine';
import { fieldKind, normaliseFieldValue, type FieldKind } from '../fields';
import { detectPartsMaterial, docCustomMaterials, withPartsMaterial } from '../grades';
import { DocHistory } from '../history';
import { formatMoney } from '../money';
import { appendRow, deepCopy, draftNotesPath, getPath, insertRowAfter, removeRows, segmentsOf, setPath, splitRowPath } from '../paths';
import { cachedPreview, type CachedPreview } from '../preview';
import { itemReading, type DocReading } from '../docReading';
import { mergeKept, type KeptChoice, type KeptConflict } from './keptMerge';
import type { Doc, Item, Material, Pricing, PreviewIssue, PreviewResult } from '../records';
import { gradeKey } from '../pricingModel';
import {
  addRowsOf,
  fieldValue,
  gradeOptions,
  insertKind,
  isDirectlyEditable,
  isUnchanged,
  labelPath,
  listOfRow,
  newRow,
  popoverKind,
  readCommit,
  rowToolsOffer,
  targetRole,
  type RowKind,
  type RowOffer,
  type Sheet,
} from './editorModel';
import { focusElement, focusKeyOf, keyElement, nextEditable, targetOf, type EditTarget, type FocusKey } from './targets';

export type CommitKey = 'none' | 'tab' | 'shift-tab';

export interface InlineEdit {
  id: number;
  sheet: Sheet;
  target: EditTarget;
  paths: string[];
  kind: FieldKind;
  seed: unknown;
  options: string[];
  /** The organisation library's grade whose price the committed value updates. */
  store: string | null;
  incl: boolean;
}

export interface PopoverState {
  id: number;
  sheet: Sheet;
  target: EditTarget;
  note: string | null;
  store: boolean;
}

export interface SheetFocus {
  sheet: Sheet;
  focus: FocusKey;
}

export interface PendingNote extends SheetFocus {
  text: string;
}

/** What the session needs from the page around it. */
export interface SessionServices {
  t: TFunction;
  confirm: (title: string, message: string, yes: string, no: string) => Promise<boolean>;
  toast: (type: 'success' | 'info' | 'warning' | 'error', message: string, options?: { title?: string; autoCloseDelay?: number }) => void;
  /** The organisation's own materials list as read, or null when it keeps none; null for members. */
  libraryMaterials: () => readonly Material[] | null;
  setMaterials: (materials: Material[], base: readonly Material[]) => Promise<unknown>;
  isPricingConflict: (error: unknown) => boolean;
  isAdmin: () => boolean;
  navigate: (to: string) => void;
  /** The mounted document of a sheet, for finding values again. */
  rootOf: (sheet: Sheet) => ParentNode | null;
}

export interface SessionStart {
  engine: QuoteEngine;
  saved: Doc;
  /** The saved data's quotation number and locale. */
  number: string;
  locale: string;
}

let nextId = 1;

const ITEM_ROW = /^draft\.items\.(0|[1-9]\d*)$/;
const PART_MATERIAL = /^draft\.items\.(0|[1-9]\d*)\.sheet_parts\.(0|[1-9]\d*)\.material$/;
const LINE_FIGURE = /^line\.(0|[1-9]\d*)\./;
const LIBRARY_PRICE = /^pricing\.materials\.(0|[1-9]\d*)\.price_per_kg$/;

const usable = (result: PreviewResult, documents: PreviewDocuments) =>
  Boolean((documents === 'internal' || result.client_html) && (documents === 'client' || result.internal_html));

export class EditorSession {
  readonly engine: QuoteEngine;
  readonly saved: Doc;
  readonly history: DocHistory;
  readonly locale: string;
  private readonly savedNumber: string;
  /** Reads the history's documents, which are never changed once made, item by item. */
  readonly reading: DocReading = itemReading();
  private readonly cache: CachedPreview = cachedPreview(this.reading);
  private services: SessionServices;

  /** The revision's quotation number and the day, set by the screen on every render. */
  number: string;
  date: string;

  sheet: Sheet = 'client';
  inlineEdit: InlineEdit | null = null;
  inlineError: string | null = null;
  popover: PopoverState | null = null;
  focusRequest: SheetFocus | null = null;
  pendingNote: PendingNote | null = null;
  pendingFocus: SheetFocus | null = null;
  confirmingMaterial = false;
  confirming = false;
  targetOpen = false;
  /** A save of the document is under way: the document is read-only until it ends. */
  saving = false;

  private listeners = new Set<() => void>();
  private version = 0;

  constructor(start: SessionStart, services: SessionServices, number: string, date: string) {
    this.engine = start.engine;
    this.saved = start.saved;
    this.history = new DocHistory(start.saved);
    this.locale = start.locale;
    this.savedNumber = start.number;
    this.services = services;
    this.number = number;
    this.date = date;
  }

  setServices(services: SessionServices): void {
    this.services = services;
  }

  // ---- the store the screen subscribes to ----

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getVersion = (): number => this.version;

  private emit(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }

  // ---- figures derived from the current document ----

  get current(): Doc {
    return this.history.current;
  }

  get baseNumber(): string {
    return this.savedNumber;
  }

  /**
   * The engine's answer for a document. An edit is priced and painted on the shown sheet first:
   * unless both are asked for, the hidden sheet's document may be missing (null) until it is.
   */
  preview(doc: Doc = this.current, documents: PreviewDocuments = this.sheet): PreviewResult {
    return this.cache(this.engine, doc, this.number, this.date, this.locale, documents);
  }

  effective(doc: Doc = this.current): Pricing {
    return effectivePricing(this.engine, doc.pricing);
  }

  get baselinePricing(): Pricing {
    return effectivePricing(this.engine, this.saved.pricing);
  }

  changes(): Set<string> {
    return changedPaths(this.saved, this.current, this.baselinePricing);
  }

  get isAdmin(): boolean {
    return this.services.isAdmin();
  }

  /** The inline edit that was typed into, by id; opening an editor alone changes nothing. */
  private typedEdit: number | null = null;

  /** An open inline editor holds a change: what was typed, not yet committed. */
  get typing(): boolean {
    return this.inlineEdit !== null && this.inlineEdit.id === this.typedEdit;
  }

  typedInto(id: number): void {
    if (this.typedEdit === id) return;
    this.typedEdit = id;
    this.emit();
  }

  get canUndo(): boolean {
    return !this.saving && (this.history.canUndo || this.typing);
  }

  get canRedo(): boolean {
    return !this.saving && this.history.canRedo;
  }

  private get blocked(): boolean {
    return this.confirmingMaterial || this.confirming || this.saving;
  }

  /** Tells the screen that state kept outside the session's own methods changed. */
  refresh(): void {
    this.emit();
  }

  private push(doc: Doc): void {
    this.history.push(doc);
  }

  private t(key: string, options?: Record<string, unknown>): string {
    return this.services.t(key, options) as string;
  }

  // ---- closing ----

  /**
   * Closes the inline editor by taking the focus from its input, which commits what was typed.
   * Refused while the material question is open, or when the commit was refused (the input then
   * gets the focus back).
   */
  closeInline(): boolean {
    if (this.confirmingMaterial) return false;
    const edit = this.inlineEdit;
    if (!edit) return true;
    const input = inlineInput(edit);
    if (input) {
      if (input.ownerDocument.activeElement !== input && !isActiveIn(input)) input.focus({ preventScroll: true });
      input.blur();
    }
    if (this.inlineEdit?.id !== edit.id) return !this.confirmingMaterial;
    if (!input) {
      // Nothing on screen to commit from: the edit is given up.
      this.inlineEdit = null;
      this.inlineError = null;
      this.emit();
      return true;
    }
    if (this.confirmingMaterial) return false;
    input.focus({ preventScroll: true });
    return false;
  }

  /** Closes the inline editor and, when that succeeds, the popover and every pending request. */
  closeEverything(): boolean {
    if (!this.closeInline()) return false;
    this.pendingNote = null;
    this.pendingFocus = null;
    this.focusRequest = null;
    this.popover = null;
    this.emit();
    return true;
  }

  /** Gives up the open inline editor without committing it, and closes the popover. */
  dropEverything(): void {
    this.inlineEdit = null;
    this.inlineError = null;
    this.pendingNote = null;
    this.pendingFocus = null;
    this.focusRequest = null;
    this.popover = null;
    this.emit();
  }

  closePopover(): void {
    if (!this.popover) return;
    this.popover = null;
    this.emit();
  }

  // ---- opening a field ----

  /** A click (or a replayed click) on an annotated value of a sheet. */
  pick(sheet: Sheet, target: EditTarget): void {
    const pendingFocus = this.pendingFocus;
    this.pendingFocus = null;
    if (this.blocked || sheet !== this.sheet) return;
    if (target.el === this.inlineEdit?.target.el || target.el === this.popover?.target.el) return;
    const pendingNote = this.pendingNote;
    this.pendingNote = null;
    const before = this.current;
    if (!this.closeInline()) return;

    const quote = this.preview().quote;
    const role = targetRole(target, quote);
    const direct = isDirectlyEditable(target, quote);
    const replayed = pendingFocus !== null && pendingFocus.sheet === sheet && names(pendingFocus.focus, target.el);
    const kind = replayed && direct ? null : popoverKind(target, sheet, role);

    if (kind === null && !direct) {
      this.popover = null;
    } else if (this.current !== before) {
      this.popover = null;
      this.focusRequest = { sheet, focus: focusKeyOf(target.el) };
    } else if (kind !== null) {
      const note = pendingNote && pendingNote.sheet === sheet && names(pendingNote.focus, target.el) ? pendingNote.text : null;
      this.popover = { id: nextId++, sheet, target, note, store: false };
    } else {
      this.popover = null;
      this.openInline(sheet, target);
    }
    this.emit();
  }

  /** Opens the inline editor on a target, for its first input path or for a path given. */
  private openInline(
    sheet: Sheet,
    target: EditTarget,
    store: string | null = null,
    hand?: { path: string; incl: boolean; seed: unknown },
  ): void {
    const doc = this.current;
    const effective = this.effective(doc);
    let kind: FieldKind;
    let seed: unknown;
    let options: string[] = [];
    let paths: string[];
    if (hand) {
      kind = 'number';
      seed = hand.seed;
      paths = [hand.path];
    } else {
      const path = target.f![0]!;
      const value = fieldValue(doc, path, effective);
      kind = fieldKind(path, target.pct, value);
      seed = normaliseFieldValue(kind, path, value);
      paths = [...target.f!];
      if (kind === 'grade') {
        const custom = docCustomMaterials(doc, (effective.materials ?? []).map((material) => material.grade));
        options = gradeOptions(effective, custom, value);
      }
    }
    this.inlineEdit = { id: nextId++, sheet, target, paths, kind, seed, options, store, incl: hand?.incl ?? false };
    this.inlineError = null;
  }

  // ---- committing and cancelling ----

  /** A value the inline editor read, with the key that committed it and whether focus left the field. */
  commit(id: number, typed: unknown, key: CommitKey, left: boolean): void {
    const edit = this.inlineEdit;
    if (!edit || edit.id !== id || this.confirmingMaterial) return;
    const refuse = (text: string) => {
      this.inlineError = text;
      this.emit();
    };
    const doc = this.current;
    const effective = this.effective(doc);
    const reading = readCommit(edit, typed, effective.vat_rate);
    if (!reading.ok) return refuse(this.t(`quoteEditor.${reading.refusal}`));
    const value = reading.value;
    const next = key === 'none' ? null : this.nextField(edit, key);

    if (isUnchanged(doc, edit.paths, edit.seed, typed, value)) {
      // The quotation keeps its value, but the library may still be asked to take it: pushing the
      // agent's price into the library is the usual reason to tick the box.
      this.finishEdit(edit, next, null, typed, left);
      this.storeTyped(edit, value);
      return;
    }

    const material = detectPartsMaterial(
      doc,
      edit.paths,
      value,
      () => this.preview(doc),
      (item, grade) =>
        previewQuotation(this.engine, withPartsMaterial(doc, item, grade, this.customOf(doc, effective)), this.number, this.date, this.locale, false),
    );
    if (material) {
      void this.askPartsMaterial(edit, value, material, next);
      return;
    }

    let copy: Doc;
    try {
      // A note of the organisation's is copied into the draft's notes before it is changed.
      copy = copyAlong(doc, [...edit.paths, 'draft.terms.notes']);
      const custom = this.customOf(doc, effective);
      for (const raw of edit.paths) {
        const path = draftNotesPath(copy, raw, effective);
        if (edit.kind === 'grade') {
          const part = partAt(copy, path);
          if (!part) throw new Error(`not a part's material: ${path}`);
          setPartMaterial(part, value as string, custom);
        } else {
          setPath(copy, path, value, effective);
        }
      }
    } catch {
      return refuse(this.t('quoteEditor.cannotEdit'));
    }
    if (!usable(this.preview(copy), this.sheet)) return refuse(this.t('quoteEditor.unusable'));
    this.push(copy);
    this.finishEdit(edit, next, reading.nearest, typed, left);
    this.storeTyped(edit, value);
  }

  /** An accepted commit of an edit opened to update the library: the typed price goes there too. */
  private storeTyped(edit: InlineEdit, value: unknown): void {
    if (edit.store && typeof value === 'number') void this.updateLibraryPrice(edit.store, value);
  }

  /** After an accepted commit: close, tell the nearest reachable price, move on. */
  private finishEdit(edit: InlineEdit, next: SheetFocus | null, nearest: number | null, typed: unknown, left: boolean): void {
    this.inlineEdit = null;
    this.inlineError = null;
    if (nearest !== null) {
      const value = formatMoney(nearest);
      if (left) {
        const line = LINE_FIGURE.exec(edit.target.d ?? '');
        const message = line
          ? this.t('quoteEditor.nearestItem', { n: Number(line[1]) + 1, typed: formatMoney(typed as number), value })
          : this.t('quoteEditor.nearest', { value });
        this.services.toast('info', message, { autoCloseDelay: 8000 });
      } else {
        const focus = focusKeyOf(edit.target.el);
        this.pendingNote = { sheet: edit.sheet, focus, text: this.t('quoteEditor.nearest', { value }) };
        this.focusRequest = { sheet: edit.sheet, focus };
      }
    } else if (next) {
      this.focusRequest = next;
      this.pendingFocus = next;
    }
    this.emit();
  }

  /** Escape, or a choice list left without a choice. */
  cancel(id: number, key: CommitKey): void {
    const edit = this.inlineEdit;
    if (!edit || edit.id !== id) return;
    const next = key === 'none' ? null : this.nextField(edit, key);
    this.inlineEdit = null;
    this.inlineError = null;
    if (edit.store) this.services.toast('info', this.t('quoteEditor.libraryNotTyped', { grade: edit.store }));
    if (next) {
      this.focusRequest = next;
      this.pendingFocus = next;
    }
    this.emit();
  }

  /** The next (previous) directly editable value of the edit's sheet. */
  private nextField(edit: InlineEdit, key: CommitKey): SheetFocus | null {
    const quote = this.preview().quote;
    const el = nextEditable(edit.target.el, key === 'shift-tab' ? -1 : 1, (candidate) => isDirectlyEditable(targetOf(candidate), quote));
    return el ? { sheet: edit.sheet, focus: focusKeyOf(el) } : null;
  }

  private customOf(doc: Doc, effective: Pricing) {
    return docCustomMaterials(doc, (effective.materials ?? []).map((material) => material.grade));
  }

  /** An item's material text names a grade its parts could take: ask whether they should. */
  private async askPartsMaterial(edit: InlineEdit, value: unknown, material: { item: number; grade: string }, next: SheetFocus | null) {
    this.confirmingMaterial = true;
    this.emit();
    let partsToo = false;
    try {
      partsToo = await this.services.confirm(
        this.t('quoteEditor.partsMaterial'),
        this.t('quoteEditor.partsMaterialConfirm', { grade: material.grade }),
        this.t('quoteEditor.partsToo'),
        this.t('quoteEditor.textOnly'),
      );
    } finally {
      this.confirmingMaterial = false;
    }
    if (this.inlineEdit?.id !== edit.id) {
      this.emit();
      return;
    }
    const doc = this.current;
    const effective = this.effective(doc);
    let copy: Doc;
    try {
      copy = deepCopy(doc);
      setPath(copy, `draft.items.${material.item}.material`, value, effective);
      if (partsToo) {
        const custom = this.customOf(doc, effective);
        for (const part of copy.draft.items?.[material.item]?.sheet_parts ?? []) setPartMaterial(part, material.grade, custom);
      }
    } catch {
      this.inlineError = this.t('quoteEditor.cannotEdit');
      this.emit();
      return;
    }
    if (!usable(this.preview(copy), this.sheet)) {
      this.inlineError = this.t('quoteEditor.unusable');
      this.emit();
      return;
    }
    this.push(copy);
    this.inlineEdit = null;
    this.inlineError = null;
    if (next) {
      this.focusRequest = next;
      this.pendingFocus = next;
    }
    this.emit();
  }

  // ---- the popover's actions ----

  /** A locked figure of the client sheet: show it on the cost sheet. */
  jump(d: string): void {
    this.popover = null;
    if (!this.closeInline()) {
      this.emit();
      return;
    }
    this.sheet = 'internal';
    this.focusRequest = { sheet: 'internal', focus: { d } };
    this.emit();
  }

  /** Types a value by hand for a derived figure (its `data-set` path) or a field set by hand. */
  setHand(path: string, incl: boolean): void {
    const popover = this.popover;
    if (!popover) return;
    this.popover = null;
    const target = popover.target;
    let seed: unknown;
    if (target.hand && target.f) {
      seed = getPath(this.current, path);
    } else {
      const quote = this.preview().quote;
      const printed = target.d ? getPath({ line: quote?.lines, totals: quote?.totals }, target.d) : undefined;
      seed = typeof printed === 'number' && Number.isFinite(printed) ? printed : undefined;
    }
    this.openInline(popover.sheet, target, null, { path, incl, seed });
    this.emit();
  }

  /** Takes a value set by hand away, so the computed one applies again. */
  reset(path: string): void {
    this.popover = null;
    const value = getPath(this.current, path);
    if (value !== undefined && value !== null) {
      const copy = deepCopy(this.current);
      try {
        setPath(copy, path, undefined);
        this.push(copy);
      } catch {
        // A path the document can't hold has nothing to take away.
      }
    }
    this.emit();
  }

  setPopoverStore(checked: boolean): void {
    if (!this.popover) return;
    this.popover = { ...this.popover, store: checked };
    this.emit();
  }

  /** The library material row a field updates in the organisation's library, if it may. */
  storeOffer(target: EditTarget): { grade: string } | null {
    const path = target.f?.[0] ?? '';
    const match = LIBRARY_PRICE.exec(path);
    const library = this.services.libraryMaterials();
    if (!match || !library) return null;
    const grade = this.effective().materials?.[Number(match[1])]?.grade;
    if (typeof grade !== 'string') return null;
    const key = gradeKey(grade);
    const row = library.find((material) => typeof material?.grade === 'string' && gradeKey(material.grade) === key);
    return row ? { grade: row.grade } : null;
  }

  /** A library value or rate: edit it, updating the organisation's price when the box is ticked. */
  edit(): void {
    const popover = this.popover;
    if (!popover) return;
    this.popover = null;
    let store: string | null = null;
    if (popover.store) {
      const offer = this.storeOffer(popover.target);
      if (offer) store = offer.grade;
      else {
        const match = LIBRARY_PRICE.exec(popover.target.f?.[0] ?? '');
        const grade = match ? this.effective().materials?.[Number(match[1])]?.grade : undefined;
        this.services.toast('error', this.t('quoteEditor.libraryMissing', { grade: grade ?? '' }));
      }
    }
    this.openInline(popover.sheet, popover.target, store);
    this.emit();
  }

  openOrganization(): void {
    this.popover = null;
    this.emit();
    this.services.navigate('/organization');
  }

  // ---- the organisation's library price ----

  private async updateLibraryPrice(grade: string, price: number): Promise<void> {
    const { toast } = this.services;
    if (!(price > 0)) {
      toast('error', this.t('quoteEditor.libraryNotPositive', { grade }));
      return;
    }
    const base = this.services.libraryMaterials();
    const key = gradeKey(grade);
    const at = base?.findIndex((material) => typeof material?.grade === 'string' && gradeKey(material.grade) === key) ?? -1;
    if (!base || at < 0) {
      toast('error', this.t('quoteEditor.libraryMissing', { grade }));
      return;
    }
    if (base[at]!.price_per_kg === price) return;
    const materials = base.map((material, i) => (i === at ? { ...material, price_per_kg: price } : material));
    try {
      await this.services.setMaterials(materials, base);
      toast('success', this.t('quoteEditor.libraryUpdated', { grade, price: formatMoney(price) }));
    } catch (error) {
      const message = this.services.isPricingConflict(error) ? this.t('org.changedMeanwhile') : failureText(error);
      toast('error', message, { title: this.t('common.error') });
    }
  }

  // ---- sheets and history ----

  setSheet(sheet: Sheet): void {
    if (sheet === this.sheet || !this.closeEverything()) return;
    this.sheet = sheet;
    this.emit();
  }

  /** Takes up a document kept from an earlier page as one edit, which an undo takes back. */
  takeUp(doc: Doc): void {
    if (this.saving) return;
    this.dropEverything();
    this.push(deepCopy(doc));
    this.emit();
  }

  /**
   * Takes up edits kept on another version (`edited`, made on `base`) as one edit: their changes
   * against that version are applied onto the document here, so that what the newer version
   * changed stays. Answers the values both changed; while one of them has no choice yet nothing
   * is taken up.
   */
  takeUpFrom(base: Doc, edited: Doc, choices: ReadonlyMap<string, KeptChoice>): KeptConflict[] {
    if (this.saving) return [];
    const { doc, conflicts } = mergeKept(base, edited, this.current, choices);
    if (conflicts.some((conflict) => !choices.has(conflict.key))) return conflicts;
    this.takeUp(doc);
    return [];
  }

  /** Gives up every edit and its history: the saved document again. */
  startOver(): void {
    if (this.saving) return;
    this.dropEverything();
    this.history.reset(this.saved);
    this.emit();
  }

  undo(): void {
    if (this.saving || !this.closeEverything()) return;
    if (this.history.undo()) this.emit();
  }

  redo(): void {
    if (this.saving || !this.closeEverything()) return;
    if (this.history.redo()) this.emit();
  }

  // ---- rows ----

  addsOf(list: string): { kind: RowKind; label: string }[] {
    return addRowsOf(list).map((row) => ({ kind: row.kind, label: this.t(`quoteEditor.${row.label}`) }));
  }

  /**
   * The row tools for rows of a document. Rows the engine adds when pricing (process lines it
   * computes) stand for nothing in the document, and get none.
   */
  rowOffer(sheet: Sheet, rows: readonly string[]): RowOffer | null {
    const doc = this.current;
    const shown = { draft: doc.draft, pricing: this.effective(doc) };
    if (rows.some((row) => getPath(shown, row) === undefined)) return null;
    return rowToolsOffer(rows, sheet, doc.draft.items?.length ?? 0);
  }

  private rowTexts() {
    const t = (key: string) => this.t(`quoteEditor.${key}`);
    return {
      newItem: t('newItem'),
      defaultUnit: t('defaultUnit'),
      addedSource: t('addedSource'),
      newPart: t('newPart'),
      newWeighed: t('newWeighed'),
      newProcess: t('newProcess'),
      newPurchased: t('newPurchased'),
      newOutsourced: t('newOutsourced'),
    };
  }

  private makeRow(doc: Doc, list: string, kind: RowKind): unknown {
    const effective = this.effective(doc);
    const item = /^draft\.items\.(0|[1-9]\d*)\./.exec(`${list}.`)?.[1];
    const owner: Item | undefined = item !== undefined && list !== 'draft.items' ? doc.draft.items?.[Number(item)] : undefined;
    return newRow(kind, owner, effective, this.customOf(doc, effective), this.rowTexts());
  }

  /** A "+" button of a list. */
  addRow(sheet: Sheet, list: string, kind: RowKind): void {
    if (this.blocked || !this.closeEverything()) return;
    const doc = this.current;
    const copy = deepCopy(doc);
    let rowPath: string;
    try {
      if (!addRowsOf(list).some((row) => row.kind === kind)) throw new Error(`not added to: ${list}`);
      rowPath = appendRow(copy, list, this.makeRow(doc, list, kind), this.effective(doc));
    } catch {
      return;
    }
    this.push(copy);
    this.focusRequest = { sheet, focus: { f: labelPath(rowPath, kind) } };
    this.emit();
  }

  /** Insert below or remove, from the row tools. */
  async rowAction(sheet: Sheet, action: 'insert' | 'remove', rows: readonly string[]): Promise<void> {
    if (this.blocked || rows.length === 0 || !this.closeEverything()) return;
    if (action === 'insert') {
      const doc = this.current;
      const copy = deepCopy(doc);
      const effective = this.effective(doc);
      let rowPath: string;
      let kind: RowKind | null;
      try {
        const first = draftNotesPath(copy, rows[0]!, effective);
        const list = listOfRow(first) ?? splitRowPath(first)?.list ?? '';
        kind = insertKind(list, getPath(copy, first));
        if (!kind) throw new Error(`not added to: ${list}`);
        rowPath = insertRowAfter(copy, first, this.makeRow(doc, list, kind));
      } catch {
        return;
      }
      this.push(copy);
      this.focusRequest = { sheet, focus: { f: labelPath(rowPath, kind) } };
      this.emit();
      return;
    }
    if (rows.every((row) => ITEM_ROW.test(row))) {
      const index = Number(ITEM_ROW.exec(rows[0]!)![1]);
      const name = this.current.draft.items?.[index]?.name ?? '';
      this.confirming = true;
      this.emit();
      let yes = false;
      try {
        yes = await this.services.confirm(
          this.t('quoteEditor.removeItem'),
          this.t('quoteEditor.removeItemConfirm', { name }),
          this.t('quoteEditor.remove'),
          this.t('common.back'),
        );
      } finally {
        this.confirming = false;
      }
      if (!yes) {
        this.emit();
        return;
      }
    }
    const copy = deepCopy(this.current);
    try {
      removeRows(copy, rows, this.effective());
    } catch {
      this.emit();
      return;
    }
    this.push(copy);
    this.emit();
  }

  // ---- issues ----

  /** Shows where an issue is: its value, else its row or list, on the sheet that has it. */
  jumpToIssue(issue: PreviewIssue): void {
    if (this.blocked || !this.closeEverything()) return;
    const located = this.locateIssue(issue);
    this.sheet = located.sheet;
    if (located.focus) {
      this.focusRequest = { sheet: located.sheet, focus: located.focus };
      if (located.value) this.pendingFocus = this.focusRequest;
    }
    this.emit();
  }

  private locateIssue(issue: PreviewIssue): { sheet: Sheet; focus: FocusKey | null; value: boolean } {
    const client = this.services.rootOf('client');
    const internal = this.services.rootOf('internal');
    if (!issue.path) {
      return { sheet: 'internal', focus: issue.item === null ? null : { place: `draft.items.${issue.item}` }, value: false };
    }
    if (client && focusElement(client, { f: issue.path })) return { sheet: 'client', focus: { f: issue.path }, value: true };
    const segments = issue.path.split('.');
    for (let length = segments.length; length > 0 && internal; length -= 1) {
      const path = segments.slice(0, length).join('.');
      if (focusElement(internal, { f: path })) return { sheet: 'internal', focus: { f: path }, value: true };
      if (keyElement(internal, { place: path })) return { sheet: 'internal', focus: { place: path }, value: false };
    }
    return { sheet: 'internal', focus: null, value: false };
  }

  // ---- the target total ----

  openTarget(): void {
    if (this.blocked || !this.closeEverything()) return;
    if (!this.preview().complete) return;
    this.targetOpen = true;
    this.emit();
  }

  closeTarget(): void {
    if (!this.targetOpen) return;
    this.targetOpen = false;
    this.emit();
  }

  /** Sets the planned unit prices by hand, in item order. */
  applyTarget(prices: readonly { item: number; price: number }[]): void {
    this.targetOpen = false;
    const doc = this.current;
    const title = this.t('quoteEditor.targetNotApplied');
    if (prices.every(({ item, price }) => doc.draft.items?.[item]?.price_excl_tax === price)) {
      this.emit();
      return;
    }
    const copy = deepCopy(doc);
    try {
      for (const { item, price } of prices) setPath(copy, `draft.items.${item}.price_excl_tax`, price);
    } catch {
      this.services.toast('error', this.t('quoteEditor.cannotEdit'), { title });
      this.emit();
      return;
    }
    let result: PreviewResult;
    try {
      result = this.preview(copy);
    } catch (error) {
      this.services.toast('error', failureText(error), { title });
      this.emit();
      return;
    }
    if (!usable(result, this.sheet)) {
      this.services.toast('error', this.t('quoteEditor.unusable'), { title });
      this.emit();
      return;
    }
    this.push(copy);
    this.emit();
  }
}

/** Whether a focus key names this very element in its document. */
function names(focus: FocusKey, el: Element): boolean {
  const root = el.getRootNode() as ParentNode;
  return 'querySelectorAll' in root && focusElement(root as DocumentFragment, focus) === el;
}

/** The input of the open inline editor, in its sheet's layer. */
function inlineInput(edit: InlineEdit): HTMLElement | null {
  const root = edit.target.el.getRootNode() as DocumentFragment;
  return typeof root.querySelector === 'function' ? root.querySelector<HTMLElement>('#qe-inline') : null;
}

function isActiveIn(el: HTMLElement): boolean {
  const root = el.getRootNode() as ShadowRoot;
  return 'activeElement' in root && root.activeElement === el;
}

/**
 * A copy of the document to change at the paths given: the objects and lists along each path are
 * new, the rest is shared with the document (documents are never changed once made). An edit so
 * copies a few objects rather than the whole quotation, and what it did not change stays the same
 * object, which the comparison with the saved document passes over at once.
 */
export function copyAlong(doc: Doc, paths: readonly string[]): Doc {
  const made = new Set<object>();
  const copy = <T extends object>(value: T): T => {
    const fresh = (Array.isArray(value) ? [...value] : { ...value }) as T;
    made.add(fresh);
    return fresh;
  };
  const root = copy(doc);
  for (const path of paths) {
    let container = root as unknown as Record<string, unknown>;
    const segments = segmentsOf(path) ?? [];
    for (const segment of segments.slice(0, -1)) {
      const member = Object.hasOwn(container, segment) ? container[segment] : undefined;
      if (typeof member !== 'object' || member === null) break;
      const own = made.has(member) ? member : copy(member);
      container[segment] = own;
      container = own as Record<string, unknown>;
    }
  }
  return root;
}

function partAt(doc: Doc, path: string) {
  const match = PART_MATERIAL.exec(path);
  return match ? doc.draft.items?.[Number(match[1])]?.sheet_parts?.[Number(match[2])] : undefined;
}
