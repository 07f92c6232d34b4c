import type { StringTable } from '../i18n/strings/zh-CN';

// What the first screen draws: the splash, then the sign-in page. The build gives the first
// screen's style sheet only the font faces holding these characters (font-faces.ts) and
// preloads them with the page (first-screen-preloads.ts), so that the sign-in page is drawn in its
// own faces at once; AuthPage's test checks that it draws nothing else.
const KEYS = [
  ['app', 'fullName'],
  ['app', 'tagline'],
  ['auth', 'heroTitle'],
  ['auth', 'heroSub'],
  ['auth', 'feature1'],
  ['auth', 'feature2'],
  ['auth', 'feature3'],
  ['auth', 'welcome'],
  ['auth', 'welcomeSub'],
  ['auth', 'email'],
  ['auth', 'password'],
  ['auth', 'signIn'],
  ['auth', 'noAccount'],
  ['auth', 'signUp'],
] as const;

// Drawn as they are in every language: the splash's name, the other language's name and the
// fields' placeholders.
const LITERALS = ['VORN Corvane', 'English', '简体中文', 'name@example.com', '••••••••'];

/** Every text the first screen draws in the language of `table`. */
export function firstScreenTexts(table: StringTable): string[] {
  return [...KEYS.map(([space, key]) => (table[space] as Record<string, string>)[key]!), ...LITERALS];
}
