import { describe, expect, test } from 'vitest';
import type { Json } from '../data/records';
import { agentQuestion, answersOf, answerText, formatCountdown, initialAnswer, toQuestionAnswer, type AnswerChoice } from './questions';

const threeOptions = (recommended: Json) =>
  agentQuestion({ id: 'q', question: 'Grade?', options: [{ label: 'Q235' }, { label: 'Q345' }, { label: 'SUS304' }], recommended });

describe('reading a question a worker wrote', () => {
  test('fields of the wrong type count as absent', () => {
    expect(agentQuestion({ id: 3, question: null, options: 'none', recommended: '1', context: 5, if_unknown: '' })).toEqual({
      id: 3,
      key: '3',
      question: '',
      options: [],
      recommended: null,
    });
    expect(agentQuestion('just text').options).toEqual([]);
    expect(agentQuestion({ id: 'q', options: [{ label: 'A', detail: 'thin' }, { detail: 7 }, null] }).options).toEqual([
      { label: 'A', detail: 'thin' },
      { label: '' },
      { label: '' },
    ]);
  });

  test('ids keep what the worker wrote; their text form keys the form and the history', () => {
    expect(agentQuestion({ question: 'Grade?' })).toEqual({ key: '', question: 'Grade?', options: [], recommended: null });
    expect(toQuestionAnswer(agentQuestion({ id: 7 }), { kind: 'unknown' })).toEqual({ id: 7, choice: null, text: null });
    expect(toQuestionAnswer(agentQuestion({}), { kind: 'unknown' })).toEqual({ choice: null, text: null });
    const answers = answersOf({ answers: [{ id: 'q1', choice: 0, text: null }, { id: 7, choice: 1 }, { text: 'no id' }, 'x'] });
    expect([...answers.entries()]).toEqual([
      ['q1', { id: 'q1', choice: 0, text: null }],
      ['7', { id: 7, choice: 1, text: null }],
      ['', { choice: null, text: 'no id' }],
    ]);
  });
});

describe('starting answers', () => {
  test.each([
    ['recommended 1 of three options', threeOptions(1), { kind: 'option', index: 1 }],
    ['recommended 7 of three options', threeOptions(7), { kind: 'unknown' }],
    ['no recommendation', threeOptions(null), { kind: 'unknown' }],
    ['no options', agentQuestion({ id: 'q', question: 'Notes?' }), { kind: 'other', text: '' }],
  ])('%s', (_name, question, start) => {
    expect(initialAnswer(question)).toEqual(start);
  });
});

describe('answers as sent', () => {
  const question = threeOptions(0);
  test.each<[string, AnswerChoice, { choice: number | null; text: string | null }]>([
    ['an option', { kind: 'option', index: 2 }, { choice: 2, text: null }],
    ['other, trimmed', { kind: 'other', text: '  per drawing \n' }, { choice: null, text: 'per drawing' }],
    ['other left blank', { kind: 'other', text: '   ' }, { choice: null, text: null }],
    ['unknown', { kind: 'unknown' }, { choice: null, text: null }],
  ])('%s', (_name, choice, sent) => {
    expect(toQuestionAnswer(question, choice)).toEqual({ id: 'q', ...sent });
  });
});

describe('answers as shown', () => {
  const question = threeOptions(0);
  test.each([
    ['an option with a text', { id: 'q', choice: 0, text: ' per drawing ' }, 'Q235（per drawing）'],
    ['an option alone', { id: 'q', choice: 1, text: null }, 'Q345'],
    ['a text alone', { id: 'q', choice: null, text: 'thicker' }, 'thicker'],
    ['a choice that names no option, with a text', { id: 'q', choice: 9, text: 'thicker' }, 'thicker'],
    ['an empty text is shown as it is', { id: 'q', choice: null, text: '' }, ''],
    ['neither', { id: 'q', choice: null, text: null }, 'Not answered'],
    ['no answer at all', undefined, 'Not answered'],
  ])('%s', (_name, answer, shown) => {
    expect(answerText(question, answer, 'Not answered')).toBe(shown);
  });
});

describe('countdown texts', () => {
  test.each([
    [61_000, '1:01'],
    [1, '0:01'],
    [0, '0:00'],
    [-5_000, '0:00'],
    [125 * 60_000, '125:00'],
    [59_001, '1:00'],
    [Number.NaN, '0:00'],
  ])('%d ms → %s', (ms, text) => {
    expect(formatCountdown(ms)).toBe(text);
  });
});
