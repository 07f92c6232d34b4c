import { IxIcon } from '../ui/kit';

export type KpiTone = 'primary' | 'success' | 'alarm' | 'neutral';

export interface KpiTileProps {
  id: string;
  label: string;
  /** Null while the value is not known (not read yet, or its read failed): shown as a dash. */
  value: number | null;
  /** Shown after the value as " / total". */
  total?: number;
  caption: string;
  icon: string;
  tone: KpiTone;
  onClick: () => void;
}

/** One overview card: a button with the label and icon on top, the value, the caption. */
export function KpiTile({ id, label, value, total, caption, icon, tone, onClick }: KpiTileProps) {
  return (
    <button id={id} type="button" className={`rk-kpi${tone === 'neutral' ? '' : ` rk-kpi--${tone}`}`} onClick={onClick}>
      <span className="rk-kpi__head">
        <span className="rk-kpi__label">{label}</span>
        <IxIcon className="rk-kpi__icon" name={icon} size="16" />
      </span>
      <span className="rk-kpi__value">
        {value ?? '–'}
        {value !== null && total !== undefined && <span className="rk-kpi__total"> / {total}</span>}
      </span>
      <span className="rk-kpi__caption">{caption}</span>
    </button>
  );
}
