import { IxIconButton, IxTooltip } from '../ui/kit';
import { iconCopy } from '@siemens/ix-icons/icons';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { COPIED_MS } from './workersPageModel';

/** A text to run or type elsewhere, with a button that copies it to the clipboard. */
export function CommandLine({ id, text }: { id: string; text: string }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      return; // the clipboard refused: the text stays there to be selected by hand
    }
    clearTimeout(timer.current);
    setCopied(true);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <div className="rk-command">
      <code id={id} className="rk-mono">
        {text}
      </code>
      <IxIconButton id={`${id}-copy`} icon={iconCopy} variant="subtle-tertiary" size="24" aria-label={t('workers.add.copy')} onClick={() => void copy()} />
      <IxTooltip for={`#${id}-copy`}>{copied ? t('workers.add.copied') : t('workers.add.copy')}</IxTooltip>
    </div>
  );
}
