import { afterEach } from 'vitest';
import { cleanup } from '@testing-library/react';
// The boot sets up the translator before anything renders; so do the component tests.
import { translator } from '../src/i18n/translator';

afterEach(async () => {
  cleanup();
  localStorage.clear();
  if (translator.language !== 'zh-CN') await translator.changeLanguage('zh-CN');
});
