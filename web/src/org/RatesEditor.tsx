import { useTranslation } from 'react-i18next';
import { LibraryPanel, ShownField } from './LibraryPanel';
import { TextInput } from './LibraryTable';
import { numberOf, shownNumber, textOf } from './libraryText';
import { FACTORS, NumberField, type Factor } from '../quote';
import { changedKeys, changedWrite, defaultRate, RATE_KEYS, TERM_KEYS, termsOf, typedPrefix, typedTerm, validityInvalid } from './settingsRules';
import { useBuiltinPricing } from './useBuiltinPricing';
import { usePricingPanel } from './usePricingPanel';
import { rebaseRecord } from './workingRebase';

/** A value as members see it: percentages × 100 with " %", others with their unit; "—" when absent. */
function shownRate(factor: Factor, value: unknown): string {
  const number = numberOf(value);
  if (number === undefined) return '—';
  if (factor.percent) return `${shownNumber(number * 100)} %`;
  return factor.unit ? `${shownNumber(number)} ${factor.unit}` : shownNumber(number);
}

/** The quotation rates, the number prefix and the default terms of the organisation. */
export function RatesEditor({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const panel = usePricingPanel<Record<string, unknown>>(RATE_KEYS, {
    toWorking: (pricing) => ({ ...pricing }),
    differs: (a, b) => changedKeys(RATE_KEYS, a, b).length > 0,
    writeOf: (values, pricing) => changedWrite(changedKeys(RATE_KEYS, values, pricing), values, pricing),
    rebase: rebaseRecord,
  });
  const { working, setWorking } = panel;
  const invalidValidity = validityInvalid(working.validity_days);
  const set = (key: string, value: unknown) => setWorking((values) => ({ ...values, [key]: value }));
  const terms = termsOf(working.terms);
  const builtin = useBuiltinPricing(editable);

  return (
    <LibraryPanel
      id="org-rates"
      title={t('org.rates')}
      help={t('org.ratesHelp')}
      editable={editable}
      problems={[]}
      blocked={invalidValidity}
      dirty={panel.dirty}
      stale={panel.stale}
      busy={panel.busy}
      onSave={(anyway) => void (!invalidValidity && panel.save(anyway))}
      onDiscard={panel.discard}
    >
      <div className="rk-qe-grid" key={panel.generation}>
        {FACTORS.map((factor) => {
          const id = `org-${factor.key}`;
          const label = t(`quoteEditor.factor.${factor.key}`);
          if (!editable) return <ShownField key={factor.key} id={id} label={label} text={shownRate(factor, working[factor.key])} />;
          const fallback = defaultRate(factor, builtin);
          return (
            <NumberField
              key={factor.key}
              id={id}
              label={label}
              value={numberOf(working[factor.key])}
              placeholder={fallback === undefined ? undefined : shownNumber(factor.percent ? fallback * 100 : fallback)}
              percent={factor.percent}
              unit={factor.unit}
              whole={factor.whole}
              invalidText={factor.key === 'validity_days' && invalidValidity ? t('org.validityWholeDays') : undefined}
              // Emptied, a rate has no own value any more: the default shown as the placeholder applies.
              onChange={(value) => set(factor.key, value)}
            />
          );
        })}
        {editable ? (
          <TextInput
            id="org-number_prefix"
            label={t('org.numberPrefix')}
            value={textOf(working.number_prefix)}
            keep={(typed) => typedPrefix(typed) ?? ''}
            onChange={(text) => set('number_prefix', typedPrefix(text))}
          />
        ) : (
          <ShownField id="org-number_prefix" label={t('org.numberPrefix')} text={textOf(working.number_prefix) || '—'} />
        )}
      </div>
      <div className="rk-qe-grid rk-org-terms" key={`terms-${panel.generation}`}>
        {TERM_KEYS.map((key) => {
          const id = `org-term-${key}`;
          const label = t(`quoteEditor.terms.${key}`);
          const value = textOf(terms[key]);
          if (!editable) return <ShownField key={key} id={id} label={label} text={value || '—'} />;
          return (
            <TextInput
              key={key}
              id={id}
              label={label}
              value={value}
              onChange={(text) => setWorking((values) => ({ ...values, terms: typedTerm(values.terms, key, text) }))}
            />
          );
        })}
      </div>
    </LibraryPanel>
  );
}
