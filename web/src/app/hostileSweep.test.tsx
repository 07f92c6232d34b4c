// Every route of the signed-in program with the stand-in seeded so that every string a worker,
// an agent or a colleague writes (worker capabilities and engines, engine and agent names, event
// kinds and codes, comment anchors and views, pack constructs, file names, suggestions…) is one
// of the names an object inherits, as an own key and as a name that no table holds. No screen
// may show a function, a native function or an object's default text, nor style anything by
// one (a class made of what a table did not hold), and none may throw. The routes come from the
// router, so a new screen joins the sweep by being routed; a pack task is also compared.
import { act, fireEvent, waitFor } from '@testing-library/react';
import { format } from 'node:util';
import { describe, expect, test, vi } from 'vitest';
import type { Standin } from '../../standin/server';
import { samplePack } from '../../tests/packFixture';
import { concretePath, HOSTILE_WORDS, readsSettled, renderRoute, sweepSetup } from '../../tests/routeSweep';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const LEAKS = /function|\[native code\]|\[object Object\]/;
const LOADING = /加载中…|Loading…/;

/** Every string of a value replaced by the word, keys kept. */
function everyString(value: unknown, word: string): unknown {
  if (typeof value === 'string') return word;
  if (Array.isArray(value)) return value.map((item) => everyString(item, word));
  if (value !== null && typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, everyString(item, word)]));
  return value;
}

/** An object whose one member is named by the word (an own member, also for "__proto__"). */
const keyed = (word: string, value: unknown) => JSON.parse(`{${JSON.stringify(word)}:${JSON.stringify(value)}}`) as Record<string, unknown>;

const jobIds: string[] = [];
/** The workers, by the name of their engine, that name an engine they report nothing of. */
const unreported = new Map<string, string>();
const PLAIN = 'plainname';

function seedUnreported(standin: Standin, owner: string, word: string, now: string): string {
  return standin.seed('workers', { name: `${word} 2`, owner_id: owner, owner_name: word, last_heartbeat_at: now, engines: [word], engine_status: {}, capabilities: { login_engines: [word] }, version: word })[0]!.id as string;
}
/** The pack tasks with a second version, whose pages are also drawn comparing the two. */
const compared: string[] = [];

function seedHostileWorld(standin: Standin, owner: string): void {
  const now = new Date().toISOString();
  for (const word of HOSTILE_WORDS) {
    const [worker] = standin.seed('workers', {
      name: word,
      owner_id: owner,
      owner_name: word,
      last_heartbeat_at: now,
      engines: [word, 'codex'],
      engine_status: keyed(word, {
        subscription: { kind: word, label: word },
        limits: [{ id: word, label: word, model: word, used_percent: 40, resets_at: word }],
        efforts: [word],
        effort_default: word,
        auth: { use: word, key_set: false },
      }),
      capabilities: { os: word, arch: word, builtin_agents: [word], redo_agents: [word], login_engines: [word], api_key_engines: [word] },
      version: word,
    });
    standin.seed('worker_accounts', { worker_id: worker!.id, engine: word, email: word, organization: word });
    // An engine the worker names but reports nothing of: the word is no own key of its status.
    unreported.set(word, seedUnreported(standin, owner, word, now));
    standin.seed('builtin_agents', {
      id: word,
      name: { ...keyed(word, word), 'zh-CN': word, en: word },
      summary: { ...keyed(word, word), 'zh-CN': word, en: word },
      enabled: true,
      sort_order: 9,
      default_effort: word,
      efforts: [word],
      input_extensions: [word],
    });

    // A pack job: its document with every text the word, constructs and codes included.
    const pack = everyString(samplePack(), word) as Record<string, unknown>;
    pack.version = 1;
    for (const agent of ['tobin', word]) {
      const [job] = standin.seed('jobs', {
        owner_id: owner,
        title: word,
        instructions: word,
        builtin_agent: agent,
        engine: word,
        options: { effort: word, locale: word, ...keyed(word, word) },
        metadata: keyed(word, word),
        status: 'succeeded',
        error: word,
        result_summary: word,
        finished_at: now,
      });
      const id = job!.id as string;
      jobIds.push(id);
      const output = (name: string, text: string) => {
        const path = `${id}/output/${name}`;
        standin.storage.put('job-artifacts', path, text);
        standin.seed('job_artifacts', { job_id: id, kind: 'output', name, storage_path: path, mime_type: word, size_bytes: text.length });
      };
      output('pack.json', JSON.stringify(pack));
      output(word, word);
      output(`${word}.${word}`, word);
      if (agent === 'tobin') {
        // A version made by hand from it, for the pack compare: its parts have a field named by the word.
        const [version] = standin.seed('jobs', { owner_id: owner, title: word, builtin_agent: agent, engine: word, options: { locale: word }, status: 'succeeded', finished_at: now, revision_of: id, revision_no: 1, revision_kind: 'manual', base_job_id: id });
        const changed = { ...pack, parts: (pack.parts as Record<string, unknown>[]).map((part) => ({ ...keyed(word, 2), ...part, quantity: 9 })) };
        const path = `${version!.id}/output/pack.json`;
        standin.storage.put('job-artifacts', path, JSON.stringify(changed));
        standin.seed('job_artifacts', { job_id: version!.id, kind: 'output', name: 'pack.json', storage_path: path, mime_type: word, size_bytes: 10 });
        compared.push(id);
      }
      standin.seed('job_events', [
        { job_id: id, kind: word, message: word, payload: { code: word, status: word, ...keyed(word, word) } },
        { job_id: id, kind: 'status', message: word, payload: { code: word } },
        { job_id: id, kind: 'error', message: word, payload: { code: word, params: keyed(word, word) } },
        { job_id: id, kind: 'tool_call', message: word, payload: { tool: word, name: word, input: keyed(word, word) } },
      ]);
      standin.seed('job_questions', {
        job_id: id,
        round: 1,
        status: 'open',
        expires_at: '2030-01-01T00:00:00Z',
        questions: [{ id: word, kind: word, text: word, header: word, options: [word, { label: word, value: word }] }],
      });
      standin.seed('job_comments', { task_id: id, job_id: id, body: word, anchor: { kind: word, view: word, label: word, space: word, point: [1, 2] } });
      standin.seed('job_comments', { task_id: id, job_id: id, body: word, anchor: { kind: 'part', view: word, label: word, space: word, point: [1, 2] } });
      standin.seed('pack_reviews', { job_id: id, part_id: word, checked: true, checked_by: owner });
      for (const library of ['materials', 'processes', word]) standin.seed('org_suggestions', { status: 'pending', library, op: 'change', key: word, item: keyed(word, word), before: keyed(word, word), note: word, source: word, source_kind: 'notes', job_id: id });
    }
    standin.seed('invitations', { code: `${word.replace(/\W/g, '').toUpperCase().padEnd(10, 'X').slice(0, 10)}`, note: word });
  }
  unreported.set(PLAIN, seedUnreported(standin, owner, PLAIN, now));
  for (const row of [...standin.db.rows('org_settings')]) standin.db.delete('org_settings', row);
  standin.seed('org_settings', { id: 1, company: { ...keyed('constructor', 'constructor'), name: 'toString', address: '__proto__' }, pricing: keyed('__proto__', keyed('valueOf', 'toString')) });
}

const { routes, queryClient } = await sweepSetup('hostile@example.test', seedHostileWorld);

/** The route's concrete paths: a job route once for each seeded job. */
const pathsOf = (route: string) =>
  route.includes(':id') ? [...jobIds.map((id) => concretePath(route, { id })), ...compared.map((id) => `${concretePath(route, { id })}?v=1&compare=0`)] : [concretePath(route, {})];

/** The text under a node, without the rules of its style sheets. */
function textOf(root: Node): string {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const parts: string[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) if (!['STYLE', 'SCRIPT'].includes(node.parentElement?.tagName ?? '')) parts.push(node.nodeValue ?? '');
  return parts.join(' ');
}

const KIT_TEXT_PROPERTIES = ['name', 'icon', 'label', 'header', 'subHeader', 'value', 'placeholder', 'tooltipText', 'helperText', 'text'];

/** Every text of the page: its text, the attributes people read (titles, labels, values) and the kit's shadow texts. */
function shownTexts(): string[] {
  const texts = [textOf(document.body)];
  for (const element of document.body.querySelectorAll('*')) {
    for (const name of ['title', 'aria-label', 'label', 'value', 'header', 'sub-header', 'placeholder', 'alt', 'name', 'icon']) {
      const attribute = element.getAttribute(name);
      if (attribute) texts.push(attribute);
    }
    if (element.shadowRoot) texts.push(textOf(element.shadowRoot));
    // The kit's elements take their texts and icons as properties, which no attribute shows.
    if (element.tagName.startsWith('IX-')) {
      for (const name of KIT_TEXT_PROPERTIES) {
        const property: unknown = (element as unknown as Record<string, unknown>)[name];
        if (typeof property === 'function') texts.push(`function in the ${name} of ${element.tagName.toLowerCase()}`);
        else if (typeof property === 'string') texts.push(property);
      }
    }
  }
  return texts;
}

/** Waits until the page has drawn what its reads answered; a page that threw never settles and is told at once. */
async function settled(problems: readonly string[]): Promise<void> {
  await waitFor(() => {
    if (problems.length > 0) return;
    const main = document.querySelector('main.rk-content');
    expect(main?.firstElementChild).toBeTruthy();
    expect(main!.querySelector('ix-spinner')).toBeNull();
    expect(textOf(main!)).not.toMatch(LOADING);
    expect(readsSettled(queryClient)).toBe(true);
  });
  expect(problems).toEqual([]);
}

/** A class made of what a table did not hold: an inherited member or nothing, in place of a look. */
const CLASS_LEAKS = /(^|[-_])(undefined|null|NaN|function|\[object)/;

/** What the page shows that leaks an inherited member, and the classes styled by one, each with where it stands. */
function leaksShown(where: string): string[] {
  const classes = [...document.body.querySelectorAll('[class]')].flatMap((element) => [...element.classList].filter((name) => CLASS_LEAKS.test(name)).map((name) => `${where}: class "${name}" on ${element.tagName.toLowerCase()}`));
  return [
    ...shownTexts()
      .filter((text) => LEAKS.test(text))
      .map((text) => `${where}: "${text.slice(Math.max(0, text.search(LEAKS) - 60), text.search(LEAKS) + 60)}"`),
    ...new Set(classes),
  ];
}

describe('hostile outside values', () => {
  test.each(routes)('%s shows no function, native code or object text, and throws nothing', async (route) => {
    const problems: string[] = [];
    const noted = vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => void problems.push(format(...args).split('\n')[0]!));
    const uncaught = (event: ErrorEvent) => problems.push(`uncaught: ${String(event.error ?? event.message)}`);
    window.addEventListener('error', uncaught);
    try {
      for (const path of pathsOf(route)) {
        const unmount = await renderRoute(path);
        try {
          await settled(problems);
          // A compare is drawn whole: both versions read, their changes listed.
          if (path.includes('compare=')) {
            expect(document.getElementById('compare-list')).not.toBeNull();
            expect(document.querySelector('#compare-failed, #compare-no-data')).toBeNull();
          }
          const leaks = [...leaksShown(path)];
          // Every tab the page offers, and a version's review panel, opened in turn.
          const tabs = [...document.querySelectorAll('main.rk-content [role="tab"], #version-review')].map((tab) => tab.id).filter(Boolean);
          for (const tab of tabs) {
            const opener = document.getElementById(tab);
            if (!opener) continue;
            act(() => void fireEvent.click(opener));
            await settled(problems);
            leaks.push(...leaksShown(`${path} › ${tab}`));
          }
          expect(leaks).toEqual([]);
        } finally {
          unmount();
        }
      }
      expect(problems).toEqual([]);
    } finally {
      window.removeEventListener('error', uncaught);
      noted.mockRestore();
    }
  });
});

describe('a name no table holds', () => {
  /** A worker's card as drawn, its id and its engine's name made the same for every worker. */
  const cardOf = (word: string) => {
    const id = unreported.get(word)!;
    const card = document.getElementById(`worker-card-${id}`);
    return card && card.outerHTML.replaceAll(id, 'ID').replaceAll(word, PLAIN).replace(/_r_\w+_/g, '_r_');
  };

  test('an engine a worker names but reports nothing of is drawn as any such engine is, whatever its name', async () => {
    const unmount = await renderRoute('/workers');
    try {
      await waitFor(() => expect(cardOf(PLAIN)).not.toBeNull());
      await settled([]);
      for (const word of HOSTILE_WORDS) expect({ word, card: cardOf(word) }).toEqual({ word, card: cardOf(PLAIN) });
    } finally {
      unmount();
    }
  });
});
