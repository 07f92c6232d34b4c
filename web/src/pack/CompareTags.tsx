// The tags of a row or a part in a pack compare: how the id changed, as seen from the version
// looked at, and whether the newer version redid it.
import { useTranslation } from 'react-i18next';
import type { Translate } from '../data/jobModel';
import type { PackIdState } from './packDiff';

export interface CompareTag {
  kind: 'changed' | 'same' | 'added' | 'removed';
  text: string;
}

export function compareTag(t: Translate, state: PackIdState | undefined, showingOlder: boolean, labels: { older: string; newer: string }): CompareTag | null {
  switch (state) {
    case 'changed':
      return { kind: 'changed', text: t('compare.changed') };
    case 'same':
      return { kind: 'same', text: t('compare.unchanged') };
    case 'added':
      return showingOlder ? { kind: 'removed', text: t('compare.onlyIn', { label: labels.newer }) } : { kind: 'added', text: t('compare.added') };
    case 'removed':
      return showingOlder ? { kind: 'added', text: t('compare.onlyIn', { label: labels.older }) } : { kind: 'removed', text: t('compare.removed') };
    default:
      return null;
  }
}

export function CompareTags({ tag, redone }: { tag: CompareTag | null; redone: boolean }) {
  const { t } = useTranslation();
  return (
    <span className="rk-cmp-tags">
      {tag && <span className={`rk-cmp-tag rk-cmp-tag--${tag.kind}`}>{tag.text}</span>}
      {redone && <span className="rk-cmp-tag rk-cmp-tag--redone">{t('compare.redone')}</span>}
    </span>
  );
}
