// The whole program in its own window, driven over WebDriver on the local trial: each road in
// the default language (Chinese), then once more in English. Every road leaves a picture of the
// window in the test results, passed or failed.
import { afterAll, beforeAll, describe, it, onTestFinished } from 'vitest';
import { DEFAULT_LANGUAGE, SUPPORTED_LANGUAGES, type Language } from '../../src/i18n/languages';
import { accountRoad } from './roads/account';
import { jobsRoad } from './roads/jobs';
import { keptEditsRoad } from './roads/keptEdits';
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
  ['4b-kept-edits', keptEditsRoad],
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

/** A road under which WebKit's web process crashed, with what told of it. */
class PageCrash extends Error {
  constructor(
    road: string,
    readonly evidence: string[],
    cause: unknown,
  ) {
    super(`WebKit's web process crashed under the page during ${road}:\n${evidence.join('\n')}`, { cause });
    this.name = 'PageCrash';
  }
}

/**
 * One language's walk through the roads in one world. WebKit's web process runs only WebKit's
 * own code (the program loads nothing into it), and when it crashes the window starts the page
 * again, which ends the WebDriver session: the road fails, and every road after it with it. A road
 * under which that happened is walked once more in a fresh world, after every road before it
 * (each builds on what the ones before it left, and the cut-short road left half of its rows), so
 * that every check still runs in full; the crash is reported beside the road. A second crash in
 * the same language fails the road with it, as does a page stopped for its memory use.
 */
class Walk {
  world!: World;
  private walkedAgain = false;

  constructor(private readonly language: Language) {}

  async start(): Promise<void> {
    this.world = await startWorld(this.language);
    await chooseLanguage(this.world, this.language);
  }

  async road(index: number, report: (crash: PageCrash) => Promise<void>): Promise<void> {
    try {
      await this.walk(index);
    } catch (error) {
      if (!(error instanceof PageCrash) || this.walkedAgain) throw error;
      this.walkedAgain = true;
      console.warn(`${error.message}\nThe roads up to ${ROADS[index]![0]} are walked again in a fresh world.`);
      await report(error);
      await this.world.close();
      await this.start();
      for (let earlier = 0; earlier <= index; earlier++) {
        await this.walk(earlier).catch((again: unknown) => {
          throw again instanceof PageCrash || earlier === index ? again : new Error(`${ROADS[earlier]![0]} failed when walked again after the crash`, { cause: again });
        });
      }
    }
  }

  /** The road, failed as a crash when the web process crashed under it, passed or not. */
  private async walk(index: number): Promise<void> {
    const [name, walk] = ROADS[index]!;
    const failure = await walk(this.world).then(
      () => undefined,
      (error: unknown) => error ?? new Error(`${name} failed`),
    );
    const crashes = this.world.takePageCrashes();
    if (crashes.length > 0) throw new PageCrash(name, crashes, failure);
    if (failure) throw failure;
  }

  close = () => this.world?.close();
}

/** Room for a road walked again after a crash, with every road before it. */
const ROAD_TIMEOUT_MS = 600_000;

for (const language of SUPPORTED_LANGUAGES) {
  describe(`the program in ${language}`, () => {
    const walk = new Walk(language);
    beforeAll(() => walk.start());
    afterAll(() => walk.close());

    for (const [index, [name]] of ROADS.entries()) {
      it(name, { timeout: ROAD_TIMEOUT_MS }, async ({ annotate }) => {
        // After the road, also when it failed or ran out of time; a road that ends the program
        // took its own.
        onTestFinished(async () => {
          if (!(await walk.world.programEnded())) await walk.world.picture(name);
        });
        await walk.road(index, async (crash) => void (await annotate(crash.message, 'webkit-crash')));
      });
    }
  });
}
