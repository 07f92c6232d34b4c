// What a user told the trial's agents in plain words: a material grade, a sheet thickness and a
// quantity, found in the job's notes, in a free-text answer or in a review comment by a few
// plain patterns. The runs use what was said over their own defaults, so that a trial job
// shows what it was asked for, and say where each value came from.
import type { Row } from '../db';
import { defaultReach } from '../revisionScript';
import type { Standin } from '../server';

export interface Asked {
  grade: string | null;
  thickness: number | null;
  quantity: number | null;
}

/** Where a value came from, as the pack document names its sources. */
export type FactSource = 'notes' | 'answer' | 'assumed';

export interface Fact<T> {
  value: T;
  source: FactSource;
}

export const NOTHING_ASKED: Asked = { grade: null, thickness: null, quantity: null };

// Grades as shops write them: Q235, Q345B, SUS304, SUS316L, SPCC, SGCC, AL5052, 5052 alone is
// too ambiguous (it could be a part number) and is left out.
const GRADE_TEXT = String.raw`(?:Q\d{3}[A-E]?|SUS\d{3}L?|SPCC|SGCC|SECC|AL\d{4})`;
const GRADE = new RegExp(String.raw`(?<![A-Za-z0-9])(${GRADE_TEXT})(?![A-Za-z0-9])`, 'i');
const MILLIMETRES = String.raw`(?<![\d.])(\d{1,2}(?:\.\d{1,2})?)\s*mm(?![A-Za-z])`;
// A length is a thickness only where the text speaks of one: after a thickness word with no
// other figure, comma or sentence break between ("板厚改为 2 mm", "thickness should be 3 mm"),
// before one ("2 mm thick", "2mm 厚", "2 mm sheet"), or beside a grade as a sheet is written
// ("Q235 2 mm", "sus304L，1.5mm"). "孔位向左移 5 mm" is a length, not a thickness.
const THICKNESS_WORD = String.raw`(?:板厚|厚度|壁厚|厚|thickness|thick|gauge|\bt\s*=)`;
const THICKNESS_SPOKEN = [
  new RegExp(String.raw`${THICKNESS_WORD}[^\d\n。；;!?！？,，、]{0,24}?${MILLIMETRES}`, 'i'),
  new RegExp(String.raw`${MILLIMETRES}\s*(?:${THICKNESS_WORD}|板|sheet|plate)`, 'i'),
  new RegExp(String.raw`(?<![A-Za-z0-9])${GRADE_TEXT}[\s,，、/]*${MILLIMETRES}`, 'i'),
  new RegExp(String.raw`${MILLIMETRES}[\s,，、/]*${GRADE_TEXT}(?![A-Za-z0-9])`, 'i'),
];
const ANY_MILLIMETRES = new RegExp(MILLIMETRES, 'i');
const QUANTITY = /(?<![\d.])(\d{1,6})\s*(?:件|套|个|pcs?\b|pieces?\b|sets?\b)/i;

/** What a text is about: an answer to a question of the sheet's thickness names one bare ("2 mm"). */
export type Context = 'thickness' | null;

function thicknessIn(text: string, context: Context): number {
  if (context === 'thickness') return Number(ANY_MILLIMETRES.exec(text)?.[1] ?? NaN);
  for (const pattern of THICKNESS_SPOKEN) {
    const found = pattern.exec(text)?.[1];
    if (found !== undefined) return Number(found);
  }
  return NaN;
}

/** The grade, thickness and quantity a text states, each null when it states none. */
export function askedIn(text: unknown, context: Context = null): Asked {
  if (typeof text !== 'string') return NOTHING_ASKED;
  const grade = GRADE.exec(text)?.[1]?.toUpperCase() ?? null;
  const thickness = thicknessIn(text, context);
  const quantity = Number(QUANTITY.exec(text)?.[1] ?? NaN);
  return {
    grade,
    thickness: thickness > 0 && thickness <= 50 ? thickness : null,
    quantity: Number.isInteger(quantity) && quantity > 0 ? quantity : null,
  };
}

/** A change the trial's agents cannot make, as a comment may ask for it, and its name in a reply. */
interface Beyond {
  pattern: RegExp;
  en: string;
  zh: string;
}

const BEYOND: readonly Beyond[] = [
  { pattern: /孔|holes?\b/i, en: 'holes', zh: '孔' },
  { pattern: /毛刺|deburr|burrs?\b/i, en: 'deburring', zh: '去毛刺' },
  { pattern: /折弯|弯曲|bend|radius|radii|半径/i, en: 'bends', zh: '折弯' },
  { pattern: /倒角|圆角|chamfer|fillet/i, en: 'chamfers and fillets', zh: '倒角和圆角' },
  { pattern: /焊|weld/i, en: 'welds', zh: '焊接' },
  { pattern: /喷涂|喷粉|电镀|镀锌|表面|paint|powder|coat|plating|finish/i, en: 'the finish', zh: '表面处理' },
  { pattern: /公差|tolerance/i, en: 'tolerances', zh: '公差' },
  { pattern: /移|位置|尺寸|长度|宽度|move|shift|position|dimension|length|width|edges?\b/i, en: 'positions, edges and dimensions', zh: '位置、边和尺寸' },
];

/** What a text asks for that no trial agent can do, by name, in the order of `BEYOND`. */
export const beyondIn = (text: string): { en: string; zh: string }[] => BEYOND.filter((beyond) => beyond.pattern.test(text)).map(({ en, zh }) => ({ en, zh }));

/** `later`'s values over `earlier`'s. */
export const askedOver = (earlier: Asked, later: Asked): Asked => ({
  grade: later.grade ?? earlier.grade,
  thickness: later.thickness ?? earlier.thickness,
  quantity: later.quantity ?? earlier.quantity,
});

/** What the user said for a job, field by field, with where it was said. */
export interface Told {
  grade: Fact<string> | null;
  thickness: Fact<number> | null;
  quantity: Fact<number> | null;
}

export const NOTHING_TOLD: Told = { grade: null, thickness: null, quantity: null };

export function toldOver(earlier: Told, asked: Asked, source: FactSource): Told {
  return {
    grade: asked.grade !== null ? { value: asked.grade, source } : earlier.grade,
    thickness: asked.thickness !== null ? { value: asked.thickness, source } : earlier.thickness,
    quantity: asked.quantity !== null ? { value: asked.quantity, source } : earlier.quantity,
  };
}

const isObject = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);

/** What each comment a revision carries and its run reaches asks, with the part it is on (null: the whole job). */
export function reachedAsks(job: Row): { target: string | null; asked: Asked }[] {
  const redo = isObject(job.options) ? job.options.redo : undefined;
  const comments = (isObject(redo) && Array.isArray(redo.comments) ? redo.comments : []).filter(isObject);
  return comments.slice(0, defaultReach(comments.length)).map((comment) => ({
    target: typeof comment.target === 'string' ? comment.target : null,
    asked: askedIn(comment.text),
  }));
}

/**
 * What each answer of a job's question rounds says, oldest first, with the question it answers:
 * its free text, or the label of the option it chose (the options name what they stand for,
 * "Carbon steel Q235, 2 mm").
 */
function answerTexts(standin: Standin, jobId: unknown): { text: string; context: Context }[] {
  const rounds = standin.db.rows('job_questions').filter((row) => row.job_id === jobId).sort((a, b) => Number(a.round) - Number(b.round));
  return rounds.flatMap((round) => {
    const questions = (Array.isArray(round.questions) ? round.questions : []).filter(isObject);
    return (Array.isArray(round.answers) ? round.answers : []).filter(isObject).map((answer) => {
      const context: Context = answer.id === 'thickness' ? 'thickness' : null;
      if (typeof answer.text === 'string' && answer.text.trim() !== '') return { text: answer.text, context };
      const options = questions.find((question) => question.id === answer.id)?.options;
      const chosen = Array.isArray(options) && typeof answer.choice === 'number' ? options[answer.choice] : undefined;
      return { text: isObject(chosen) && typeof chosen.label === 'string' ? chosen.label : '', context };
    });
  });
}

/**
 * What the user told a job: what its base was told (for a revision), then its notes, its
 * answers and, for a revision, the comments it carries and reaches (unless `comments` is
 * false), each later one over the earlier. A revision's base chain is followed to the task.
 */
export function toldFor(standin: Standin, job: Row, { comments = true }: { comments?: boolean } = {}, seen = new Set<unknown>()): Told {
  seen.add(job.id);
  const base = job.base_job_id ?? job.revision_of;
  const baseJob = base && !seen.has(base) ? standin.db.find('jobs', 'id', base) : undefined;
  let told = baseJob ? toldFor(standin, baseJob, { comments }, seen) : NOTHING_TOLD;
  const options = isObject(job.options) ? job.options : {};
  told = toldOver(told, askedIn(options.notes), 'notes');
  for (const { text, context } of answerTexts(standin, job.id)) told = toldOver(told, askedIn(text, context), 'answer');
  // A review comment is what the user told the agent about its result: an answer, in the pack's
  // words. Here it counts for the whole job; a run that works part by part narrows it.
  if (comments) for (const { asked } of reachedAsks(job)) told = toldOver(told, asked, 'answer');
  return told;
}
