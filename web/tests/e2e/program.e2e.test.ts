// The whole program in its own window, driven over WebDriver on the local trial: each road in
// the default language (Chinese), then once more in English. Every road leaves a picture of the
// window in the test results, passed or failed.
import { afterAll, beforeAll, describe, it, onTestFinished } from 'vitest';
import { DEFAULT_LANGUAGE, SUPPORTED_LANGUAGES, type Language } from '../../src/i18n/languages';
import { accountRoad } from './roads/account';
import { jobsRoad } from './roads/jobs';
import { organisationRoad } from './roads/organisation';
import { outputsRoad } from './roads/outputs';
import { packRoad } from './roads/pack';
import { quotationRoad } from './roads/quotation';
import { reviewRoad } from './roads/review';
import { settingsRoad } from './roads/settings';
import { startWorld, type World } from './world';

/** The roads in the order they are walked; each may build on what the ones before it left. */
const ROADS: [name: string, walk: (world: World) => Promise<void>][] = [
  ['1-account', accountRoad],
  ['2-jobs', jobsRoad],
  ['3-outputs', outputsRoad],
  ['4-quotation', quotationRoad],
  // The review's revision makes the pack's second version, which the pack road compares.
  ['6-review', reviewRoad],
  ['5-pack', packRoad],
  ['7-organisation', organisationRoad],
  ['8-settings', settingsRoad],
];

/** The sign-in page's language button switches to the other language before anything else. */
async function chooseLanguage(world: World, language: Language): Promise<void> {
  if (language === DEFAULT_LANGUAGE) return;
  await world.window.click('#auth-lang-btn');
  await world.window.textOf('.rk-auth', world.window.t('auth.welcome'));
}

for (const language of SUPPORTED_LANGUAGES) {
  describe(`the program in ${language}`, () => {
    let world: World;
    beforeAll(async () => {
      world = await startWorld(language);
      await chooseLanguage(world, language);
    });
    afterAll(async () => {
      await world?.close();
    });

    for (const [name, walk] of ROADS) {
      it(name, async () => {
        // After the road, also when it failed or ran out of time; a road that ends the program
        // took its own.
        onTestFinished(async () => {
          if (!(await world.programEnded())) await world.picture(name);
        });
        await walk(world);
      });
    }
  });
}
