// The mark controls of the part view, and the inline read error the overview shares.
import { iconSingleCheck, iconWarning } from '@siemens/ix-icons/icons';
import { IxButton, IxCheckbox, IxIcon } from '../ui/kit';
import { useLayoutEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useLocation, useSearchParams } from 'react-router';
import { isValidPartId } from '../review';
import { formatDateTime } from '../ui/format';
import { setSearchParam } from '../ui/searchParams';
import type { PackPart } from './packDocument';
import type { PackMarks } from './usePackMarks';
import { useRefresh, type Refetch } from '../ui/useRefresh';

export function MarksReadError({ onRetry }: { onRetry: Refetch }) {
  const { t } = useTranslation();
  const { refreshing, refresh } = useRefresh(onRetry);
  return (
    <span id="pack-marks-error" className="rk-pack-marks-error" role="alert">
      <IxIcon name={iconWarning} size="16" />
      {t('pack.mark.readFailed')}
      <IxButton id="pack-marks-retry" variant="subtle-primary" loading={refreshing} onClick={() => void refresh()}>
        {t('common.retry')}
      </IxButton>
    </span>
  );
}

export interface PartMarkControlsProps {
  part: PackPart;
  next: PackPart | null;
  marks: PackMarks;
  onNavigate: (part: PackPart) => void;
}

export function PartMarkControls({ part, next, marks, onNavigate }: PartMarkControlsProps) {
  const { t } = useTranslation();
  const location = useLocation();
  const [params] = useSearchParams();
  const box = useRef<HTMLIxCheckboxElement>(null);
  const mark = marks.of(part.id);
  const validId = isValidPartId(part.id);
  const enabled = marks.editable && marks.ready && validId && mark !== undefined && !marks.saving.has(part.id);
  const checked = mark?.checked ?? false;
  const title = !validId ? t('pack.mark.badIdHelp') : mark?.at ? t('pack.mark.checkedAt', { date: formatDateTime(mark.at) }) : undefined;

  // A refused or rolled-back change shows the stored state again, whatever the click left.
  useLayoutEffect(() => {
    if (box.current) box.current.checked = checked;
  });

  const carried = mark?.carried ?? null;
  const checkNext = () => {
    if (!checked) void marks.set(part.id, true);
    if (next) onNavigate(next);
  };

  return (
    <>
      <IxCheckbox
        ref={box}
        id="pack-check"
        label={t('pack.mark.checked')}
        checked={checked}
        disabled={!enabled}
        title={title}
        onCheckedChange={(event) => void marks.set(part.id, event.detail)}
      />
      {carried && (
        <span id="pack-carried" className="rk-pack-carried" title={t('pack.mark.carriedHelp', { n: carried.fromNo, date: formatDateTime(carried.at) })}>
          {t('pack.mark.carried')}{' '}
          <Link to={{ pathname: location.pathname, search: setSearchParam(params, 'v', String(carried.fromNo)).toString() }}>
            {t('versions.label', { n: carried.fromNo })}
          </Link>{' '}
          <time dateTime={carried.at}>{formatDateTime(carried.at)}</time>
        </span>
      )}
      {marks.editable && (
        <IxButton id="pack-check-next" variant="secondary" icon={iconSingleCheck} disabled={!enabled} title={t('pack.mark.checkNextHelp')} onClick={checkNext}>
          {t('pack.mark.checkNext')}
        </IxButton>
      )}
      {marks.failed && <MarksReadError onRetry={marks.retry} />}
    </>
  );
}
