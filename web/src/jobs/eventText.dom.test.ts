import { describe, expect, test } from 'vitest';
import type { JobEvent, JsonObject } from '../data/records';
import { translator } from '../i18n/translator';
import { eventText, kindLabel, toolKindLabel, type EventTranslate } from './eventText';

function textIn(language: string, event: Pick<JobEvent, 'kind' | 'message' | 'payload'>): string {
  const t = translator.getFixedT(language);
  const translate: EventTranslate = (key, options) => String(t(key, options as never));
  return eventText(event, translate);
}

const progress = (payload: JsonObject | null, message = 'worker text') => ({ kind: 'progress' as const, message, payload });

describe('event texts', () => {
  test.each([
    ['a code with its parameters', progress({ code: 'outputs_uploaded', count: 3 }), 'Uploaded 3 output file(s)'],
    ['a list parameter joins with commas', progress({ code: 'inputs_downloaded', count: 2, files: ['a.dxf', 'b.dxf'] }), 'Downloaded 2 input file(s): a.dxf,b.dxf'],
    ['a file name shows its bidirectional controls', progress({ code: 'inputs_downloaded', count: 1, files: ['x\u202Efdp.exe'] }), 'Downloaded 1 input file(s): x‹U+202E›fdp.exe'],
    ['a missing parameter stays as written', progress({ code: 'inputs_downloaded', count: 2 }), 'Downloaded 2 input file(s): {{files}}'],
    ['a null parameter gives the empty text', progress({ code: 'output_too_large', name: null }), 'Skipped : larger than 50 MB'],
    ['a code without parameters', progress({ code: 'step_pack' }), 'Building the pack'],
    ['permission: the outcome translated', progress({ code: 'permission', outcome: 'allow_once', tool: 'Bash' }), 'Answered a permission request (allowed once): Bash'],
    ['permission: an outcome without a text as sent', progress({ code: 'permission', outcome: 'ask_later', tool: 'Bash' }), 'Answered a permission request (ask_later): Bash'],
    [
      'pack_partial: the reason translated',
      progress({ code: 'pack_partial', reason: 'engine_error', unfinished: 2 }),
      'The engine failed (a quota or usage limit, for example): the pack holds what was finished, 2 part(s) unfinished',
    ],
    ['an outcome is translated only for its own code', progress({ code: 'stopped_no_pack', stop_reason: 'allow_once', outcome: 'x' }), 'The agent stopped before it was done (allow_once), and what it finished makes no pack.'],
    ['effort of any code through the effort texts', progress({ code: 'effort_set', effort: 'xhigh' }), 'Thinking effort: Extra high'],
    ['an effort without a text as sent', progress({ code: 'effort_unsupported', effort: 'turbo' }), 'This engine has no thinking effort setting (requested: turbo)'],
    ['a payload key that names a lookup option stays a parameter', progress({ code: 'agent_started', agent: 'codex', lng: 'zh-CN', context: 'x', defaultValue: 'y' }), 'Started engine codex'],
    ['markup in a parameter stays text', progress({ code: 'agent_started', agent: '<b>codex</b>' }), 'Started engine <b>codex</b>'],
    ['an unknown code shows the message', progress({ code: 'brand_new_code', count: 1 }), 'worker text'],
    ['a code that is not a text shows the message', progress({ code: 7 }), 'worker text'],
    ['no payload shows the message', progress(null), 'worker text'],
    ['neither code nor message gives the empty text', progress({ code: 'brand_new_code' }, ''), ''],
    ['a status names its status text', { kind: 'status' as const, message: 'running', payload: null }, 'Status changed to “Running”'],
    ['an unknown status names itself', { kind: 'status' as const, message: 'paused', payload: null }, 'Status changed to “paused”'],
    ['a code named like an object member shows the message', progress({ code: 'constructor' }), 'worker text'],
    ['a code that reaches into the library shows the message', progress({ code: '__proto__' }), 'worker text'],
    ['an outcome named like an object member stays as sent', progress({ code: 'permission', outcome: 'toString', tool: 'Bash' }), 'Answered a permission request (toString): Bash'],
    ['a status named like an object member names itself', { kind: 'status' as const, message: 'valueOf', payload: null }, 'Status changed to “valueOf”'],
  ])('%s', (_name, event, expected) => {
    expect(textIn('en', event)).toBe(expected);
  });

  test('Chinese texts translate the parameter values in Chinese', () => {
    expect(textIn('zh-CN', progress({ code: 'permission', outcome: 'reject_always', tool: 'Bash' }))).toBe('已自动处理权限请求（始终拒绝）：Bash');
    expect(textIn('zh-CN', { kind: 'status', message: 'succeeded', payload: null })).toBe('状态变为「已完成」');
  });

  test('kind labels: the known kinds have texts, any other kind shows itself', () => {
    const t = translator.getFixedT('en');
    const translate: EventTranslate = (key, options) => String(t(key, options as never));
    expect(kindLabel('agent_thought', translate)).toBe('Thought');
    expect(kindLabel('codes', translate)).toBe('codes');
    expect(kindLabel('heartbeat', translate)).toBe('heartbeat');
  });
});

describe('tool kinds', () => {
  test.each([
    ['zh-CN', 'read', '读取'],
    ['zh-CN', 'execute', '执行'],
    ['en', 'execute', 'Run'],
    // A kind of the worker's own, or a name the string table holds as a member of every object, as written.
    ['zh-CN', 'browse', 'browse'],
    ['zh-CN', 'constructor', 'constructor'],
    ['zh-CN', '__proto__', '__proto__'],
  ])('in %s, %s reads %s', (language, kind, label) => {
    const t = translator.getFixedT(language);
    expect(toolKindLabel(kind, (key) => String(t(key)))).toBe(label);
  });
});
