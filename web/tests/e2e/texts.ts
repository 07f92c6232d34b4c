// The program's own texts, looked up in its string tables, so that a road reads the same in
// either language.
import { STRINGS_EN } from '../../src/i18n/strings/en';
import { STRINGS_ZH_CN } from '../../src/i18n/strings/zh-CN';
import type { Language } from '../../src/i18n/languages';

const TABLES: Record<Language, unknown> = { 'zh-CN': STRINGS_ZH_CN, en: STRINGS_EN };

/** The text of `key` ("auth.signIn") in `language`, with its {{placeholders}} filled in. */
export function text(language: Language, key: string, params: Record<string, string | number> = {}): string {
  let node: unknown = TABLES[language];
  for (const part of key.split('.')) node = (node as Record<string, unknown> | undefined)?.[part];
  if (typeof node !== 'string') throw new Error(`no text ${key} in ${language}`);
  return node.replace(/\{\{\s*(\w+)\s*\}\}/g, (whole, name: string) => (name in params ? String(params[name]) : whole));
}
