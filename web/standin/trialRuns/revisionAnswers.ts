// How the trial's agents answer the comments of a revision. Their runs change a grade, a
// thickness or a quantity where a comment asks for one, and nothing else; so each reply is made
// from what its comment asks, the parts it is on and what the new pack or quotation holds:
// "done" only where every asked value is in the output, what the agent cannot do declined by
// name, and `changed` listing exactly the targets whose asked values it changed.
import type { Row } from '../db';
import type { Answer, Answered, Carried, Reply } from '../revisionScript';
import { askedIn, beyondIn, type Asked } from './asked';

type Field = keyof Asked;
const FIELDS: readonly Field[] = ['grade', 'thickness', 'quantity'];
/** The pack part's member holding each field. */
const MEMBER: Readonly<Record<Field, string>> = { grade: 'material', thickness: 'thickness', quantity: 'quantity' };
const PART = 'part:';

type Say = (en: string, zh: string) => string;

const partOf = (comment: Carried): string | null => (comment.target?.startsWith(PART) ? comment.target.slice(PART.length) : null);

function valueText(say: Say, field: Field, value: string | number): string {
  if (field === 'thickness') return say(`${value} mm thick`, `板厚 ${value} mm`);
  if (field === 'quantity') return say(`${value} pcs`, `${value} 件`);
  return String(value);
}

const sheetText = (say: Say, part: Row) => `${String(part.material)} ${String(part.thickness)} mm · ${String(part.quantity)} ${say('pcs', '件')}`;
const listOf = (say: Say, items: readonly string[]) => items.join(say(', ', '、'));

/** What the agent does and does not change, said when it declines. */
const ONLY = (say: Say) => say('this simulated agent changes only a grade (such as Q235), a thickness ("2 mm thick") or a quantity ("50 pcs")', '模拟智能体只改材料牌号（如 Q235）、板厚（如“板厚 2 mm”）或数量（如“50 件”）');

/** The reply to a comment that asks for nothing the agent does. */
function nothingToDo(say: Say, comment: Carried): Reply {
  const beyond = beyondIn(comment.text);
  const text =
    beyond.length > 0
      ? say(`Not changed: this simulated agent cannot change ${listOf(say, beyond.map((b) => b.en))}; ${ONLY(say)}.`, `未修改：模拟智能体不会改${listOf(say, beyond.map((b) => b.zh))}；${ONLY(say)}。`)
      : say(`Not changed: the comment asks for no grade, thickness or quantity, and ${ONLY(say)}.`, `未修改：意见里没有要改的材料牌号、板厚或数量，而${ONLY(say)}。`);
  return { comment: comment.id, status: 'declined', text, changed: [] };
}

/** The replies of the pack agent, held against the parts before and after. */
export function packAnswer(say: Say): Answer {
  return (reached, parts): Answered => {
    const before = new Map((parts?.before ?? []).map((part) => [String(part.id), part]));
    const after = new Map((parts?.after ?? []).map((part) => [String(part.id), part]));
    const asks = reached.map((comment) => ({ comment, part: partOf(comment), asked: askedIn(comment.text) }));
    // As the run applies them: the whole job's comments in order, then each part's own in order;
    // a later one asking the same field of the same part stands over the earlier.
    const rank = (i: number) => (asks[i]!.part === null ? i : asks.length + i);
    const overridden = (i: number, id: string, field: Field) => asks.some((other, j) => rank(j) > rank(i) && (other.part === null || other.part === id) && other.asked[field] !== null);
    const replies = asks.map(({ comment, part, asked }, i): Reply => {
      if (part !== null && !before.has(part)) {
        const text = (parts?.others ?? []).includes(part)
          ? say(`Not changed: ${part} is not one of the pack's sheet parts, and this simulated agent changes sheet parts only.`, `未修改：${part} 不是资料包里的钣金件，模拟智能体只改钣金件。`)
          : say(`Not changed: the pack has no part ${part}.`, `未修改：资料包里没有零件 ${part}。`);
        return { comment: comment.id, status: 'declined', text, changed: [] };
      }
      const fields = FIELDS.filter((field) => asked[field] !== null);
      if (fields.length === 0) return nothingToDo(say, comment);
      const ids = part !== null ? [part] : [...before.keys()];
      const changed: string[] = [];
      const already: string[] = [];
      const missing: string[] = [];
      const followOwn: string[] = [];
      for (const id of ids) {
        const own = fields.filter((field) => !overridden(i, id, field));
        if (own.length === 0) {
          followOwn.push(id);
          continue;
        }
        const now = after.get(id);
        if (!now || own.some((field) => now[MEMBER[field]] !== asked[field])) missing.push(id);
        else if (own.some((field) => before.get(id)![MEMBER[field]] !== asked[field])) changed.push(id);
        else already.push(id);
      }
      const values = listOf(say, fields.map((field) => valueText(say, field, asked[field]!)));
      const beyond = beyondIn(comment.text);
      const said = [
        changed.length > 0 && say(`Changed to ${values}: ${listOf(say, changed)}.`, `已改为${values}：${listOf(say, changed)}。`),
        already.length > 0 && say(`Already ${values}: ${listOf(say, already)}.`, `原本就是${values}：${listOf(say, already)}。`),
        followOwn.length > 0 && say(`${listOf(say, followOwn)} ${followOwn.length === 1 ? 'follows its own comment' : 'follow their own comments'}.`, `${listOf(say, followOwn)} 按零件自己的意见修改。`),
        missing.length > 0 && say(`Not changed: ${listOf(say, missing)}.`, `未修改：${listOf(say, missing)}。`),
        beyond.length > 0 && say(`Not done: ${listOf(say, beyond.map((b) => b.en))} (${ONLY(say)}).`, `未改：${listOf(say, beyond.map((b) => b.zh))}（${ONLY(say)}）。`),
      ].filter((text): text is string => typeof text === 'string');
      const applied = changed.length + already.length;
      const status = applied === 0 ? 'declined' : missing.length === 0 && followOwn.length === 0 && beyond.length === 0 ? 'done' : 'partial';
      return { comment: comment.id, status, text: said.join(' '), changed: changed.map((id) => `${PART}${id}`) };
    });
    const summary = [...before].flatMap(([id, part]) => {
      const now = after.get(id);
      if (!now || FIELDS.every((field) => now[MEMBER[field]] === part[MEMBER[field]])) return [];
      return [{ target: `${PART}${id}`, before: sheetText(say, part), after: sheetText(say, now) }];
    });
    return { replies, summary };
  };
}

/** The values an item states for a field: in its material text ("Q235 2mm") and in each of its sheet parts. */
function statedBy(item: Row, field: Exclude<Field, 'quantity'>): (string | number)[] {
  const sheets = (Array.isArray(item.sheet_parts) ? item.sheet_parts : []).filter((sheet): sheet is Row => typeof sheet === 'object' && sheet !== null);
  const fromSheets = sheets.map((sheet) => (field === 'grade' ? askedIn(sheet.material).grade : typeof sheet.thickness_mm === 'number' ? sheet.thickness_mm : null));
  return [askedIn(item.material)[field], ...fromSheets].filter((value): value is string | number => value !== null);
}

/** True when the item is quoted at the value: its quantity, or a grade or thickness that all it states agrees on. */
function holds(item: Row, field: Field, value: string | number): boolean {
  if (field === 'quantity') return item.quantity === value;
  const stated = statedBy(item, field);
  return stated.length > 0 && stated.every((held) => held === value);
}

/** How an item is known again in the quotation written anew: by its drawing number, else its name. */
const keyOf = (item: Row): string | null => (typeof item.drawing_no === 'string' && item.drawing_no !== '' ? item.drawing_no : typeof item.name === 'string' && item.name !== '' ? item.name : null);
const itemName = (item: Row, i: number): string => keyOf(item) ?? `#${i + 1}`;

/**
 * The replies of the quotation agent: its run quotes every item alike in what the comments ask,
 * so each reply is held against the items of the revised quotation and of the one written
 * anew. Items already quoted at the asked values are said to be so and count as no change; a
 * value the new quotation does not hold is not claimed.
 */
export function quotationAnswer(say: Say): Answer {
  return (reached, _parts, items) => {
    const before = items?.before ?? [];
    const after = items?.after ?? [];
    const replies = reached.map((comment): Reply => {
      const asked = askedIn(comment.text);
      const fields = FIELDS.filter((field) => asked[field] !== null);
      if (fields.length === 0) return nothingToDo(say, comment);
      const quotedAt = (item: Row) => fields.every((field) => holds(item, field, asked[field]!));
      const changed: string[] = [];
      const already: string[] = [];
      const missing: string[] = [];
      after.forEach((item, i) => {
        const name = itemName(item, i);
        if (!quotedAt(item)) missing.push(name);
        else if (before.some((old) => keyOf(old) !== null && keyOf(old) === keyOf(item) && quotedAt(old))) already.push(name);
        else changed.push(name);
      });
      const values = listOf(say, fields.map((field) => valueText(say, field, asked[field]!)));
      const beyond = beyondIn(comment.text);
      const whole = comment.target === null || comment.target === 'items';
      const applied = changed.length + already.length;
      const every = applied > 0 && missing.length === 0;
      const said = [
        every && changed.length > 0 && say(`Every item is quoted at ${values}.`, `所有项目已按${values}报价。`),
        every && changed.length === 0 && say(`Already quoted at ${values}: every item.`, `原本就按${values}报价：所有项目。`),
        !every && changed.length > 0 && say(`Changed to ${values}: ${listOf(say, changed)}.`, `已改为${values}：${listOf(say, changed)}。`),
        !every && already.length > 0 && say(`Already ${values}: ${listOf(say, already)}.`, `原本就是${values}：${listOf(say, already)}。`),
        missing.length > 0 && applied > 0 && say(`Not changed: ${listOf(say, missing)}.`, `未修改：${listOf(say, missing)}。`),
        applied === 0 && say(`Not changed: no item is quoted at ${values}.`, `未修改：没有项目按${values}报价。`),
        changed.length > 0 && !whole && say('This simulated agent quotes all items alike, so it changed them all.', '模拟智能体所有项目用同一种材料和数量报价，所以都改了。'),
        beyond.length > 0 && say(`Not done: ${listOf(say, beyond.map((b) => b.en))} (${ONLY(say)}).`, `未改：${listOf(say, beyond.map((b) => b.zh))}（${ONLY(say)}）。`),
      ].filter((text): text is string => typeof text === 'string');
      // Quoting all items alike, a comment on one item changed the others too: done in part.
      const status = applied === 0 ? 'declined' : missing.length === 0 && beyond.length === 0 && (whole || changed.length === 0) ? 'done' : 'partial';
      return { comment: comment.id, status, text: said.join(' '), changed: changed.length > 0 ? ['items'] : [] };
    });
    return { replies, summary: [] };
  };
}

/** The replies of the check agent: its run checks the drawings again as they are, whatever a comment asks. */
export function checkAnswer(say: Say): Answer {
  return (reached) => ({
    replies: reached.map((comment) => ({
      comment: comment.id,
      status: 'declined',
      text: say('Not changed: this simulated check agent checks the drawings again as they are and changes nothing a comment asks.', '未修改：模拟的检查智能体按原图重新检查，不按意见修改。'),
      changed: [],
    })),
    summary: [],
  });
}
