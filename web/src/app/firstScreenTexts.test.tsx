import { act, render } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import { translator } from '../i18n/translator';
import { STRINGS_EN } from '../i18n/strings/en';
import { STRINGS_ZH_CN } from '../i18n/strings/zh-CN';
import { AuthPage } from './AuthPage';
import { firstScreenTexts } from './firstScreenTexts';
import { SplashScreen } from './SplashScreen';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

// The text a screen draws: its text nodes and its fields' placeholders, inside the kit's shadow
// roots too; a tooltip draws nothing until it is pointed at.
function drawnText(root: Node): string {
  if (root instanceof Element && ['STYLE', 'SCRIPT', 'IX-TOOLTIP'].includes(root.tagName)) return '';
  let text = root.nodeType === Node.TEXT_NODE ? root.textContent ?? '' : '';
  if (root instanceof HTMLInputElement) text += root.placeholder;
  if (root instanceof Element && root.shadowRoot) text += drawnText(root.shadowRoot);
  for (const child of root.childNodes) text += drawnText(child);
  return text;
}

// Latin-1 is Inter's Latin face, which every first screen draws; the preloads of the faces
// beyond it are chosen from firstScreenTexts.
const beyondLatin1 = (text: string) => new Set([...text].filter((char) => char.codePointAt(0)! > 0xff));

describe('the texts the first screen draws', () => {
  test.each([
    ['zh-CN', STRINGS_ZH_CN],
    ['en', STRINGS_EN],
  ])('in %s, the splash and the sign-in page draw no character beyond the listed texts', async (language, table) => {
    await act(() => translator.changeLanguage(language));
    const { wrapper: Wrapper } = storeWrapper();
    const { container } = render(
      <Wrapper>
        <SplashScreen />
        <AuthPage />
      </Wrapper>,
    );
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    const listed = beyondLatin1(firstScreenTexts(table).join(''));
    const unlisted = [...beyondLatin1(drawnText(container))].filter((char) => !listed.has(char));
    expect(unlisted).toEqual([]);
  });
});
