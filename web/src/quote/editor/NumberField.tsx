import { IxNumberInput } from '../../ui/kit';

/** Rounded to so many decimals, halves upwards. */
export const round = (value: number, decimals: number) => Math.round(value * 10 ** decimals) / 10 ** decimals;

export interface NumberFieldProps {
  id: string;
  label?: string;
  value: number | undefined;
  onChange: (value: number | undefined) => void;
  /** A fraction shown and typed as a percentage. */
  percent?: boolean;
  placeholder?: string;
  unit?: string;
  readonly?: boolean;
  whole?: boolean;
  invalidText?: string;
}

/** A number input of the kit with its label and unit; an emptied or unreadable field passes on no number. */
export function NumberField({ id, label, value, onChange, percent, placeholder, unit, readonly, whole, invalidText }: NumberFieldProps) {
  const shown = value === undefined ? undefined : percent ? round(value * 100, 4) : value;
  const change = (typed: unknown) => {
    const number = typeof typed === 'number' ? typed : typeof typed === 'string' && typed.trim() !== '' ? Number(typed) : Number.NaN;
    if (!Number.isFinite(number)) onChange(undefined);
    else onChange(percent ? round(number / 100, 6) : number);
  };
  const shownUnit = percent ? '%' : unit;
  return (
    <label className="rk-qe-field">
      {label && <span className="rk-qe-field__label">{label}</span>}
      <IxNumberInput
        id={id}
        value={shown}
        placeholder={placeholder}
        readonly={readonly}
        textAlignment="end"
        allowEmptyValueChange
        step={whole ? 1 : 'any'}
        invalidText={invalidText}
        className={invalidText ? 'rk-qe-field__control ix-invalid' : 'rk-qe-field__control'}
        onValueChange={(event) => change(event.detail)}
      />
      {shownUnit && <span className="rk-qe-field__unit">{shownUnit}</span>}
    </label>
  );
}
