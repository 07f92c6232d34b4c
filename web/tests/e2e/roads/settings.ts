// Road 8: settings and the close guard. The other language and the light theme chosen, both kept
// across a restart of the program; then, with a new job's title typed, closing the window is
// held and asks first: "back" keeps the window, "discard" lets it close and the program end.
import { expect } from 'vitest';
import { DEFAULT_LANGUAGE, type Language } from '../../../src/i18n/languages';
import { ProgramWindow } from '../window';
import type { World } from '../world';

const root = (window: ProgramWindow) =>
  window.run<[string, string]>("return [document.documentElement.lang, document.documentElement.getAttribute('data-corvane-scheme')];");

async function chooseLanguageAndTheme(world: World, language: Language, theme: string): Promise<void> {
  const { window } = world;
  await window.click('#menu-settings');
  await window.choose('settings-lang-select', language);
  await window.choose('settings-theme-select', theme);
  await window.until(`the page in ${language} and ${theme}`, async () => {
    const [lang, scheme] = await root(window);
    return lang === language && scheme === theme;
  });
}

/** The window's own close button: the page draws the title bar. */
const askToClose = (window: ProgramWindow) => window.click('#window-close-btn');

export async function settingsRoad(world: World): Promise<void> {
  const other: Language = world.language === DEFAULT_LANGUAGE ? 'en' : DEFAULT_LANGUAGE;
  await chooseLanguageAndTheme(world, other, 'light');
  await world.restart();
  await world.window.find('main.rk-content');
  expect(await root(world.window)).toEqual([other, 'light']);
  await chooseLanguageAndTheme(world, world.language, 'dark');

  const { window } = world;
  await window.click('#menu-new-job');
  await window.click('#agent-tile-tobin');
  await window.type('new-job-title', 'Not saved yet');
  await askToClose(window);
  const dialog = () => window.deepText('ix-modal');
  await window.until('the question before closing', async () => (await dialog()).includes(window.t('newJob.discardTitle')));
  await window.clickButton('ix-modal', window.t('common.back'));
  await window.until('the question to go', async () => !(await dialog()).includes(window.t('newJob.discardTitle')));
  expect(await (await window.inner('#new-job-title', 'input')).getAttribute('value')).toBe('Not saved yet');

  await askToClose(window);
  await window.until('the question before closing', async () => (await dialog()).includes(window.t('newJob.discardTitle')));
  await world.picture('8-settings');
  await window.clickButton('ix-modal', window.t('newJob.discard'));
  await window.until('the program to end', async () => (await world.programEnded()) || undefined, 30_000);
}
