import { expect, test } from 'vitest';
import type { JobEvent, JsonObject } from '../data/records';
import { translator } from '../i18n/translator';
import { errorShown } from './errorShown';
import type { EventTranslate } from '../jobs/eventText';

const t = translator.getFixedT('en');
const translate: EventTranslate = (key, options) => String(t(key, options as never));
let id = 0;
const event = (kind: JobEvent['kind'], payload: JsonObject | null, message = 'worker text'): JobEvent => ({ id: ++id, job_id: 'j', kind, message, payload, created_at: '2026-01-01T00:00:00Z' });

test.each([
  ['a known code: its text with the payload', [event('error', { code: 'quote_invalid', details: 'no items' })], 'The quotation draft is not valid: no items'],
  ['the last coded error event wins', [event('error', { code: 'no_quote_inputs' }), event('error', { code: 'no_parts' }), event('error', null)], 'No pack: no sheet-metal part has a valid description.'],
  ['an unknown code: the row’s error', [event('error', { code: 'something_new' })], 'Exit code 3'],
  ['a code named like an object member: the row’s error', [event('error', { code: 'hasOwnProperty' })], 'Exit code 3'],
  ['the last coded event is unknown, though an earlier one is known', [event('error', { code: 'no_parts' }), event('error', { code: 'something_new' })], 'Exit code 3'],
  ['an error without a code: the row’s error', [event('error', null, 'stack trace')], 'Exit code 3'],
  ['a code on another kind does not count', [event('progress', { code: 'no_parts' })], 'Exit code 3'],
  ['no events', [], 'Exit code 3'],
])('%s', (_, events, text) => {
  expect(errorShown({ error: 'Exit code 3' }, events, translate)).toBe(text);
});
