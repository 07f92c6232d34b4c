// A button that looks ready takes its click: it acts, or it is visibly not ready yet (disabled,
// or busy). The classic way to break that is a handler that begins with `if (…) return;` (or ends
// in `if (ready) act();`) for a state the button does not show: the user clicks, nothing happens
// and nothing says why. This reads every button of the program (the kit's buttons and plain ones,
// their click handler or the submit handler of their form), follows the handler through the
// functions it calls (in its file, imported from the program's modules, answered by a hook of the
// program, or handed in as a prop by each place that draws the component), and asks of each
// condition under which it returns without acting that the button shows it: in its `disabled` or
// `loading`, in the condition it is drawn under, or as a guard against the same handler running
// twice while the button shows its busy state.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import ts from 'typescript';
import { describe, expect, test } from 'vitest';

const SRC = resolve(import.meta.dirname, '../../src');
const BUTTONS = new Set(['IxButton', 'IxIconButton', 'button']);

/**
 * Silent returns that are sound, by file and condition, each with its reason. A condition here
 * never holds while the user can click the button.
 */
const ALLOWED: Record<string, string> = {
  // The selection chip is drawn only where a comment can be made: the selection watcher sets the
  // chip only while `onQuote` is given. The check narrows the type.
  'pack/ProcessCardView.tsx#onQuote': 'the chip exists only while onQuote is given',
  // Fit before the image has its canvas and frame: the image is fitted anyway once it is drawn,
  // as long as the user has not moved it, so the click has nothing left to do. Nothing is written.
  'viewers/ImageViewer.tsx#size': 'the view fits itself when the image is drawn',
  'viewers/ImageViewer.tsx#frame': 'the view fits itself when the image is drawn',
  'viewers/ImageViewer.tsx#box?.bounds': 'the view fits itself when the image is drawn',
  // Zoom before the image has its view: there is nothing drawn to zoom, and the viewer says it is
  // still reading. The canvas is mounted with the viewer. Nothing is written.
  'viewers/ImageViewer.tsx#canvas': 'the canvas is mounted with the viewer',
  'viewers/ImageViewer.tsx#current': 'nothing is drawn to zoom yet, and the viewer shows it reading',
  // Comment on the 3D view is drawn only once the model is shown, when the view and its canvas exist.
  'viewers/step/StepViewer.tsx#view': 'drawn only once the model is shown',
  'viewers/step/StepViewer.tsx#canvas': 'drawn only once the model is shown',
  // The library panels and their save bars are drawn only under the organisation's settings row
  // (the page holds them back until it is read, and a failed refetch keeps it).
  'org/usePricingPanel.ts#settings': 'the panels are drawn only once the settings are read',
  // A change list's entry button is drawn for an entry of the same comparison it picks from.
  'quote/compare/QuotationCompareView.tsx#entry': 'each button stands for an entry of the comparison drawn',
  // The chip of the version on show is drawn pressed: pressing it again has nothing else to show.
  'compare/VersionBar.tsx#compared||!pressed': 'the pressed chip is the version already shown',
  // The dialog's first click closes it; a second one lands on a dialog already going away.
  'quote/editor/TargetDialog.tsx#applied.current': 'the dialog is closing after the first click',
  // The update operations read the store the settings panel draws from: its buttons exist only in
  // the desktop program, Check shows `checking` as its busy state, and Install is drawn only while
  // the program's update is on offer.
  'updates/updatesStore.ts#isDesktop': 'the panel draws these buttons only in the desktop program',
  'updates/updatesStore.ts#read().checking': 'Check shows the same checking flag as busy',
  "updates/updatesStore.ts#current.phase!=='available'": 'Install is drawn only while the update is available',
};

/** The entries of ALLOWED the sweep met: one it no longer meets goes from the list. */
const allowedSeen = new Set<string>();

interface Finding {
  /** The button. */
  place: string;
  /** The condition it returns on, with the handler's file when that is another one. */
  term: string;
}

type FunctionNode = ts.ArrowFunction | ts.FunctionExpression | ts.FunctionDeclaration;

const isFunction = (node: ts.Node): node is FunctionNode => ts.isArrowFunction(node) || ts.isFunctionExpression(node) || ts.isFunctionDeclaration(node);
const squeeze = (text: string) => text.replace(/\s+/g, '');
/** Between the pieces of code a button's state is gathered from, so that squeezing keeps them apart. */
const APART = '\u0001';

function unwrap(node: ts.Expression): ts.Expression {
  let current = node;
  while (ts.isParenthesizedExpression(current) || ts.isVoidExpression(current) || ts.isAwaitExpression(current) || ts.isNonNullExpression(current)) current = current.expression;
  return current;
}

/** The declaration `name` has at `from`, by the lexical scopes around it; functions and consts only. */
function lookup(name: string, from: ts.Node): ts.VariableDeclaration | ts.FunctionDeclaration | null {
  for (let scope: ts.Node | undefined = from; scope; scope = scope.parent) {
    const statements = ts.isBlock(scope) || ts.isSourceFile(scope) ? scope.statements : null;
    if (!statements) continue;
    for (const statement of statements) {
      if (ts.isFunctionDeclaration(statement) && statement.name?.text === name) return statement;
      if (!ts.isVariableStatement(statement)) continue;
      for (const declaration of statement.declarationList.declarations) {
        if (ts.isIdentifier(declaration.name) && declaration.name.text === name) return declaration;
        if (ts.isArrayBindingPattern(declaration.name) || ts.isObjectBindingPattern(declaration.name)) {
          for (const element of declaration.name.elements) if (ts.isBindingElement(element) && ts.isIdentifier(element.name) && element.name.text === name) return declaration;
        }
      }
    }
  }
  return null;
}

/** The function a name stands for at `from`: a function, an arrow, or one wrapped in `useCallback`. */
function functionNamed(name: string, from: ts.Node): FunctionNode | null {
  const found = lookup(name, from);
  if (!found) return null;
  if (ts.isFunctionDeclaration(found)) return found;
  let value = found.initializer && ts.isIdentifier(found.name) ? unwrap(found.initializer) : undefined;
  if (value && ts.isCallExpression(value) && ts.isIdentifier(value.expression) && value.expression.text === 'useCallback') value = value.arguments[0];
  return value && isFunction(value) ? value : null;
}

/** The identifiers a piece of code reads (not the names after a dot). */
function identifiersIn(node: ts.Node): string[] {
  const names: string[] = [];
  const visit = (child: ts.Node) => {
    if (ts.isIdentifier(child) && !(ts.isPropertyAccessExpression(child.parent) && child.parent.name === child)) names.push(child.text);
    ts.forEachChild(child, visit);
  };
  visit(node);
  return names;
}

/** What the consts an expression reads stand for, one level down. */
function spelledOut(node: ts.Node, from: ts.Node): string[] {
  return [...new Set(identifiersIn(node))].flatMap((name) => {
    const found = lookup(name, from);
    return found && ts.isVariableDeclaration(found) && found.initializer && !isFunction(unwrap(found.initializer)) ? [squeeze(found.initializer.getText())] : [];
  });
}

/** The text of an expression with the consts it reads written out, a few levels deep. */
function expanded(node: ts.Node, from: ts.Node, depth = 3): string {
  let text = node.getText();
  if (depth === 0) return text;
  for (const name of new Set(identifiersIn(node))) {
    const found = lookup(name, from);
    if (found && ts.isVariableDeclaration(found) && found.initializer && !isFunction(unwrap(found.initializer))) text += `${APART}${expanded(found.initializer, found, depth - 1)}`;
  }
  return text;
}

/** The silent returns at the start of a handler and what it marks as running, through the calls of its own file. */
class Handler {
  readonly guards: { term: ts.Expression; at: ts.Node }[] = [];
  readonly marks = new Set<string>();
  /** The modules the handler was followed into. */
  readonly files = new Set<string>();
  private readonly seen = new Set<ts.Node>();

  walk(fn: FunctionNode): void {
    if (this.seen.has(fn) || !fn.body) return;
    this.seen.add(fn);
    this.files.add(fn.getSourceFile().fileName);
    this.collectMarks(fn.body);
    if (ts.isBlock(fn.body)) this.statements(fn.body.statements);
    else this.expression(fn.body);
  }

  private collectMarks(body: ts.Node): void {
    const visit = (node: ts.Node) => {
      // `running.current = true` and `setBusy(true)`: the handler marks itself as running.
      if (ts.isBinaryExpression(node) && node.operatorToken.kind === ts.SyntaxKind.EqualsToken && node.right.kind === ts.SyntaxKind.TrueKeyword) this.marks.add(squeeze(node.left.getText()));
      if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && /^set[A-Z]/.test(node.expression.text) && node.arguments[0]?.kind === ts.SyntaxKind.TrueKeyword) {
        const setter = node.expression.text;
        this.marks.add(setter.charAt(3).toLowerCase() + setter.slice(4));
      }
      ts.forEachChild(node, visit);
    };
    visit(body);
  }

  private guard(condition: ts.Expression): void {
    const split = (node: ts.Expression): ts.Expression[] => {
      const inner = unwrap(node);
      return ts.isBinaryExpression(inner) && inner.operatorToken.kind === ts.SyntaxKind.BarBarToken ? [...split(inner.left), ...split(inner.right)] : [inner];
    };
    for (const term of split(condition)) this.guards.push({ term, at: condition });
  }

  private statements(statements: readonly ts.Statement[]): void {
    for (const [index, statement] of statements.entries()) {
      // `if (ready) act();` at the end: the same as returning when it is not ready.
      if (ts.isIfStatement(statement) && !statement.elseStatement && index === statements.length - 1 && !silentReturn(statement.thenStatement) && !containsAwait(statement.expression)) {
        const split = (node: ts.Expression): ts.Expression[] => {
          const inner = unwrap(node);
          return ts.isBinaryExpression(inner) && inner.operatorToken.kind === ts.SyntaxKind.AmpersandAmpersandToken ? [...split(inner.left), ...split(inner.right)] : [inner];
        };
        for (const term of split(statement.expression)) this.guards.push({ term, at: statement.expression });
        const then = ts.isBlock(statement.thenStatement) ? statement.thenStatement.statements[0] : statement.thenStatement;
        if (then && ts.isExpressionStatement(then)) this.expression(then.expression);
        return;
      }
      if (containsAwait(statement)) return;
      if (ts.isIfStatement(statement) && !statement.elseStatement && silentReturn(statement.thenStatement)) {
        this.guard(statement.expression);
        continue;
      }
      if (ts.isVariableStatement(statement)) continue;
      if (ts.isExpressionStatement(statement)) {
        const call = unwrap(statement.expression);
        // `event.preventDefault()` and the like act on the event, not on the page.
        if (ts.isCallExpression(call) && /\.preventDefault$/.test(squeeze(call.expression.getText()).replace('?.', '.'))) continue;
        // Clearing a message or a mark before the checks: a return after it still drops the click.
        if (ts.isCallExpression(call) && ts.isIdentifier(call.expression) && isStateSetter(call.expression.text, call) && isClearing(call.arguments[0])) continue;
        // A call followed by more work: what the call skips, the rest may still do.
        if (index === statements.length - 1) this.expression(statement.expression);
      }
      if (ts.isReturnStatement(statement) && statement.expression) this.expression(statement.expression);
      return;
    }
  }

  private expression(node: ts.Expression): void {
    const inner = unwrap(node);
    if (ts.isBinaryExpression(inner) && inner.operatorToken.kind === ts.SyntaxKind.AmpersandAmpersandToken) {
      this.guards.push({ term: inner.left, at: inner.left });
      this.expression(inner.right);
      return;
    }
    if (!ts.isCallExpression(inner)) return;
    for (const argument of inner.arguments) if (isFunction(argument)) this.walk(argument);
    const callee = calledFunction(inner.expression);
    if (callee) this.walk(callee);
  }
}

const parsed = new Map<string, ts.SourceFile>();
function sourceFile(path: string): ts.SourceFile {
  let file = parsed.get(path);
  if (!file) {
    file = ts.createSourceFile(path, readFileSync(path, 'utf8'), ts.ScriptTarget.Latest, true, path.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
    parsed.set(path, file);
  }
  return file;
}

const isFile = (path: string) => statSync(path, { throwIfNoEntry: false })?.isFile() ?? false;

/** What an imported name is in the program's own module it comes from (the kit and libraries are not followed). */
function imported(name: string, from: ts.Node): ts.Node | null {
  const file = from.getSourceFile();
  for (const statement of file.statements) {
    if (!ts.isImportDeclaration(statement) || !ts.isStringLiteral(statement.moduleSpecifier) || !statement.moduleSpecifier.text.startsWith('.')) continue;
    const bindings = statement.importClause?.namedBindings;
    if (!bindings || !ts.isNamedImports(bindings)) continue;
    const element = bindings.elements.find((candidate) => candidate.name.text === name);
    if (!element) continue;
    const base = resolve(dirname(file.fileName), statement.moduleSpecifier.text);
    const path = [`${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), base].find(isFile);
    if (!path) return null;
    const exported = (element.propertyName ?? element.name).text;
    const target = sourceFile(path);
    for (const candidate of target.statements) {
      if (ts.isFunctionDeclaration(candidate) && candidate.name?.text === exported) return candidate;
      if (ts.isVariableStatement(candidate)) {
        const declaration = candidate.declarationList.declarations.find((d) => ts.isIdentifier(d.name) && d.name.text === exported);
        if (declaration) return declaration;
      }
    }
    return null;
  }
  return null;
}

/** A function by its name at `from`: declared in scope, or imported from a module of the program. */
function anyFunctionNamed(name: string, from: ts.Node): FunctionNode | null {
  const local = functionNamed(name, from);
  if (local) return local;
  const found = lookup(name, from) ? null : imported(name, from);
  if (!found) return null;
  if (ts.isFunctionDeclaration(found)) return found;
  if (ts.isVariableDeclaration(found) && found.initializer) {
    const value = unwrap(found.initializer);
    if (isFunction(value)) return value;
  }
  return null;
}

/** What a function answers: its concise body, or the expression of its last return. */
function answered(fn: FunctionNode): ts.Expression | null {
  if (!fn.body) return null;
  if (!ts.isBlock(fn.body)) return unwrap(fn.body);
  const last = [...fn.body.statements].reverse().find(ts.isReturnStatement);
  return last?.expression ? unwrap(last.expression) : null;
}

/**
 * The member `name` of what a hook answers: the property of that name of the object literal it
 * returns, through `useMemo(() => …)` and calls of the program's own functions.
 */
function hookMember(hook: FunctionNode, name: string, depth = 3): FunctionNode | null {
  const value = answered(hook);
  if (!value || depth === 0) return null;
  if (ts.isCallExpression(value)) {
    const first = value.arguments[0];
    if (/^use(Memo|Callback)$/.test(value.expression.getText()) && first && isFunction(first)) return hookMember(first, name, depth - 1);
    const callee = ts.isIdentifier(value.expression) ? anyFunctionNamed(value.expression.text, value) : null;
    return callee ? hookMember(callee, name, depth - 1) : null;
  }
  {
    if (!ts.isObjectLiteralExpression(value)) return null;
    for (const property of value.properties) {
      if (property.name?.getText() !== name) continue;
      if (ts.isShorthandPropertyAssignment(property)) return functionNamed(name, property);
      if (ts.isMethodDeclaration(property)) return property as unknown as FunctionNode;
      if (ts.isPropertyAssignment(property)) {
        const initializer = unwrap(property.initializer);
        if (isFunction(initializer)) return initializer;
        if (ts.isIdentifier(initializer)) return functionNamed(initializer.text, property);
      }
    }
    return null;
  }
}

/** The hook a name was bound from at `from`: `const x = useX(…)` or `const { x } = useX(…)`. */
function boundFromHook(name: string, from: ts.Node): { hook: FunctionNode; member: string | null } | null {
  const found = lookup(name, from);
  if (!found || !ts.isVariableDeclaration(found) || !found.initializer) return null;
  const value = unwrap(found.initializer);
  if (!ts.isCallExpression(value) || !ts.isIdentifier(value.expression) || !/^use[A-Z]/.test(value.expression.text)) return null;
  const hook = anyFunctionNamed(value.expression.text, found);
  if (!hook) return null;
  if (ts.isIdentifier(found.name)) return { hook, member: null };
  if (ts.isObjectBindingPattern(found.name)) {
    const element = found.name.elements.find((candidate) => ts.isIdentifier(candidate.name) && candidate.name.text === name);
    return element ? { hook, member: (element.propertyName ?? element.name).getText() } : null;
  }
  return null;
}

/** The function a call runs, when it is the program's own: in scope, imported, or a member of a hook's answer. */
function calledFunction(callee: ts.Expression): FunctionNode | null {
  if (ts.isIdentifier(callee)) {
    const direct = anyFunctionNamed(callee.text, callee);
    if (direct) return direct;
    const bound = boundFromHook(callee.text, callee);
    return bound?.member ? hookMember(bound.hook, bound.member) : null;
  }
  if (ts.isPropertyAccessExpression(callee) && ts.isIdentifier(callee.expression)) {
    const bound = boundFromHook(callee.expression.text, callee);
    return bound && bound.member === null ? hookMember(bound.hook, callee.name.text) : null;
  }
  return null;
}

/** `null`, `undefined`, `false`, `''`, `0`: the value a message or a mark is cleared with. */
function isClearing(value: ts.Expression | undefined): boolean {
  if (!value) return false;
  const inner = unwrap(value);
  return (
    inner.kind === ts.SyntaxKind.NullKeyword ||
    inner.kind === ts.SyntaxKind.FalseKeyword ||
    (ts.isIdentifier(inner) && inner.text === 'undefined') ||
    (ts.isStringLiteral(inner) && inner.text === '') ||
    (ts.isNumericLiteral(inner) && inner.text === '0')
  );
}

/** Whether `name` is the setter of a `useState` pair in scope. */
function isStateSetter(name: string, from: ts.Node): boolean {
  const found = lookup(name, from);
  if (!found || !ts.isVariableDeclaration(found) || !ts.isArrayBindingPattern(found.name) || !found.initializer) return false;
  const init = unwrap(found.initializer);
  return ts.isCallExpression(init) && /^use(State|Reducer)$/.test(init.expression.getText());
}

function containsAwait(node: ts.Node): boolean {
  if (ts.isAwaitExpression(node)) return true;
  if (isFunction(node)) return false;
  return ts.forEachChild(node, containsAwait) ?? false;
}

/** `return;`, `return false;`: a return that neither acts nor tells. A return of a call (a notice, a toast) tells. */
function silentReturn(statement: ts.Statement): boolean {
  const only = ts.isBlock(statement) && statement.statements.length === 1 ? statement.statements[0]! : statement;
  if (!ts.isReturnStatement(only)) return false;
  if (!only.expression) return true;
  const value = unwrap(only.expression);
  return !ts.isCallExpression(value);
}

function attribute(element: ts.JsxOpeningLikeElement, name: string): ts.Expression | null {
  for (const property of element.attributes.properties) {
    if (!ts.isJsxAttribute(property) || property.name.getText() !== name || !property.initializer) continue;
    if (ts.isJsxExpression(property.initializer)) return property.initializer.expression ?? null;
    return property.initializer;
  }
  return null;
}

/** The conditions a button is drawn under: `cond && <…>`, `cond ? <…> : …`, `if (cond) …`. */
function drawnUnder(element: ts.Node): string {
  const texts: string[] = [];
  for (let child: ts.Node = element, parent = element.parent; parent; child = parent, parent = parent.parent) {
    if (ts.isBinaryExpression(parent) && parent.operatorToken.kind === ts.SyntaxKind.AmpersandAmpersandToken && parent.right === child) texts.push(expanded(parent.left, parent));
    if (ts.isConditionalExpression(parent) && parent.condition !== child) texts.push(expanded(parent.condition, parent));
    if (ts.isIfStatement(parent) && parent.expression !== child) texts.push(expanded(parent.expression, parent));
    if (isFunction(parent) && !ts.isJsxExpression(parent.parent) && !ts.isCallExpression(parent.parent)) break;
  }
  return texts.join(APART);
}

/** The handler a button's click runs: its onClick, or for a submit button its form's onSubmit. */
function clickHandler(element: ts.JsxOpeningLikeElement): ts.Expression | null {
  const onClick = attribute(element, 'onClick');
  if (onClick) return onClick;
  const type = attribute(element, 'type');
  if (!type || !ts.isStringLiteral(type) || type.text !== 'submit') return null;
  for (let parent: ts.Node | undefined = element.parent; parent; parent = parent.parent) {
    if (ts.isJsxElement(parent) && parent.openingElement.tagName.getText() === 'form') return attribute(parent.openingElement, 'onSubmit');
  }
  return null;
}

function sources(): string[] {
  return readdirSync(SRC, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && entry.name.endsWith('.tsx') && !/\.test\.tsx$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name));
}

/** Whether `text` reads `code` as a whole: `view` is not read by `review`. */
function mentions(text: string, code: string): boolean {
  const escaped = code.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`(?<![\\w$.])${escaped}(?![\\w$])`).test(text);
}

/** The component a node is drawn in, with the names of its props. */
function componentOf(node: ts.Node): { name: string; props: Set<string> } | null {
  for (let parent = node.parent; parent; parent = parent.parent) {
    if (!isFunction(parent)) continue;
    const named = ts.isFunctionDeclaration(parent) ? parent.name : ts.isVariableDeclaration(parent.parent) ? parent.parent.name : undefined;
    if (!named || !ts.isIdentifier(named) || !/^[A-Z]/.test(named.text)) continue;
    const first = parent.parameters[0]?.name;
    const props = new Set(first && ts.isObjectBindingPattern(first) ? first.elements.map((element) => (element.propertyName ?? element.name).getText()) : []);
    return { name: named.text, props };
  }
  return null;
}

/** Where each component of the program is drawn, by its name. */
let drawnAt: Map<string, ts.JsxOpeningLikeElement[]> | null = null;
function usagesOf(component: string): ts.JsxOpeningLikeElement[] {
  if (!drawnAt) {
    const found = new Map<string, ts.JsxOpeningLikeElement[]>();
    for (const file of sources()) {
      const visit = (node: ts.Node) => {
        if (ts.isJsxOpeningElement(node) || ts.isJsxSelfClosingElement(node)) {
          const tag = node.tagName.getText();
          found.set(tag, [...(found.get(tag) ?? []), node]);
        }
        ts.forEachChild(node, visit);
      };
      visit(sourceFile(file));
    }
    drawnAt = found;
  }
  return drawnAt.get(component) ?? [];
}

/**
 * The functions a click runs, each with what the button shows. A handler the component was handed
 * as a prop is followed to every place the component is drawn, where the button's state is what
 * that place hands in for the props the button shows (`busy={saving}`), and what it is drawn under.
 */
function handlersOf(start: ts.Expression, shown: string, depth = 3): { fn: FunctionNode; shown: string }[] {
  const fn = isFunction(start) ? start : calledFunction(start);
  if (fn) {
    // `() => onSave(false)`: the click goes on to what the component was handed.
    const forwarded = answered(fn);
    const prop = forwarded && ts.isCallExpression(forwarded) && ts.isIdentifier(forwarded.expression) && !calledFunction(forwarded.expression) ? forwarded.expression : null;
    return [{ fn, shown }, ...(prop ? handlersOf(prop, shown, depth) : [])];
  }
  if (!ts.isIdentifier(start) || depth === 0) return [];
  const component = componentOf(start);
  if (!component || !component.props.has(start.text)) return [];
  return usagesOf(component.name).flatMap((usage) => {
    const passed = attribute(usage, start.text);
    if (!passed) return [];
    const handed = usage.attributes.properties.flatMap((property) => {
      if (!ts.isJsxAttribute(property) || !property.initializer) return [];
      const prop = property.name.getText();
      if (!new RegExp(`\\b${prop}\\b`).test(shown)) return [];
      return ts.isJsxExpression(property.initializer) && property.initializer.expression ? [expanded(property.initializer.expression, usage)] : [property.initializer.getText()];
    });
    return handlersOf(unwrap(passed), squeeze([shown, ...handed, drawnUnder(usage)].join(APART)), depth - 1);
  });
}

function sweep(): { findings: Finding[]; followed: number; crossed: number; buttons: number } {
  const findings: Finding[] = [];
  let followed = 0;
  let crossed = 0;
  let buttons = 0;
  for (const file of sources()) {
    const source = sourceFile(file);
    const name = relative(SRC, file);
    const visit = (node: ts.Node) => {
      if ((ts.isJsxOpeningElement(node) || ts.isJsxSelfClosingElement(node)) && BUTTONS.has(node.tagName.getText())) {
        buttons += 1;
        const handler = clickHandler(node);
        const start = handler && unwrap(handler);
        const state = [attribute(node, 'disabled'), attribute(node, 'loading')].filter((value): value is ts.Expression => value !== null);
        const shownHere = squeeze([...state.map((value) => expanded(value, node)), drawnUnder(node)].join(APART));
        for (const { fn, shown } of start ? handlersOf(start, shownHere) : []) {
          const walked = new Handler();
          walked.walk(fn);
          followed += 1;
          if ([...walked.files].some((path) => path !== file)) crossed += 1;
          for (const { term, at } of walked.guards) {
            let inner = unwrap(term);
            while (ts.isPrefixUnaryExpression(inner) && inner.operator === ts.SyntaxKind.ExclamationToken) inner = unwrap(inner.operand);
            const text = squeeze(inner.getText());
            const rerun = walked.marks.has(text) && state.length > 0;
            const visible = [text, ...spelledOut(inner, at)].some((candidate) => mentions(shown, candidate));
            const guardFile = relative(SRC, at.getSourceFile().fileName);
            if (`${guardFile}#${text}` in ALLOWED) allowedSeen.add(`${guardFile}#${text}`);
            if (rerun || visible || `${guardFile}#${text}` in ALLOWED) continue;
            const { line } = source.getLineAndCharacterOfPosition(node.getStart());
            findings.push({ place: `${name}:${line + 1}`, term: guardFile === name ? inner.getText() : `${guardFile}: ${inner.getText()}` });
          }
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
  }
  return { findings, followed, crossed, buttons };
}

describe('a button that looks ready takes its click', () => {
  const { findings, followed, crossed, buttons } = sweep();

  test('the sweep reads the buttons of the program and follows their handlers, into hooks and modules too', () => {
    expect(buttons).toBeGreaterThan(150);
    expect(followed).toBeGreaterThan(150);
    expect(crossed).toBeGreaterThan(40);
  });

  test('no handler returns without a word on a state its button does not show', () => {
    expect(findings).toEqual([]);
    expect(Object.keys(ALLOWED).filter((key) => !allowedSeen.has(key))).toEqual([]);
  });
});
