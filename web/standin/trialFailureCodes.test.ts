// Every way the trial's own runs fail reaches the page in the page's language: each failure the
// trial's scripts write carries a code both tables know, with the values its texts name. A
// failure written with only its English message would show in English on a Chinese page.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { STRINGS_EN } from '../src/i18n/strings/en';
import { STRINGS_ZH_CN } from '../src/i18n/strings/zh-CN';

const STANDIN = import.meta.dirname;
/** The modules the trial's worker runs jobs with. */
const TRIAL_MODULES = [
  ...readdirSync(join(STANDIN, 'trialRuns')).filter((name) => name.endsWith('.ts') && !name.endsWith('.test.ts')).map((name) => join(STANDIN, 'trialRuns', name)),
  join(STANDIN, 'revisionScript.ts'),
  join(STANDIN, 'trialWorker.ts'),
];

// A failing step of a script, or an error event written straight into the timeline.
const FAILURE = /\{\s*kind:\s*'fail'|kind:\s*'error'/g;

/** The object literal that holds the match at `at`: from the brace before it to the brace that closes it. */
function literalAround(text: string, at: number): string {
  const start = text.lastIndexOf('{', at + 1);
  let depth = 0;
  for (let i = start; i < text.length; i++) {
    if (text[i] === '{') depth++;
    else if (text[i] === '}' && --depth === 0) return text.slice(start, i + 1);
  }
  return text.slice(start);
}

interface Failure {
  where: string;
  literal: string;
}

const failures: Failure[] = TRIAL_MODULES.flatMap((file) => {
  const text = readFileSync(file, 'utf8');
  return [...text.matchAll(FAILURE)].map((match) => ({
    where: `${relative(resolve(STANDIN, '..'), file)}:${text.slice(0, match.index).split('\n').length}`,
    literal: literalAround(text, match.index),
  }));
});

const placeholders = (template: string) => [...template.matchAll(/\{\{(\w+)\}\}/g)].map((match) => match[1]!);

/** What is wrong with one failure as the page would show it, or null. */
function fault({ literal }: Failure): string | null {
  const code = /payload:\s*\{\s*code:\s*'(\w+)'([^}]*)\}/.exec(literal);
  if (!code) return 'no code in its payload';
  const [, name, rest] = code;
  const en = (STRINGS_EN.event.codes as Record<string, string>)[name!];
  const zh = (STRINGS_ZH_CN.event.codes as Record<string, string>)[name!];
  if (en === undefined || zh === undefined) return `the code ${name} is not in ${en === undefined ? 'the English' : 'the Chinese'} table`;
  const missing = [...new Set([...placeholders(en), ...placeholders(zh)])].filter((value) => !new RegExp(`\\b${value}\\b`).test(rest!));
  return missing.length > 0 ? `the code ${name}'s texts name ${missing.join(', ')}, which its payload does not give` : null;
}

describe("the trial's failures", () => {
  it('are found in the modules its worker runs', () => {
    expect(failures.length).toBeGreaterThanOrEqual(10);
  });

  it('each carry a code both languages know, with the values their texts name', () => {
    expect(failures.map((failure) => [failure.where, fault(failure)]).filter(([, why]) => why !== null)).toEqual([]);
  });
});
