import { useTranslation } from 'react-i18next';
import { LibraryPanel, ShownField } from './LibraryPanel';
import { TextInput } from './LibraryTable';
import { numberOf, shownNumber, textOf } from './libraryText';
import { FACTORS, NumberField, type Factor } from '../quote';
import type { Terms } from './pricingModel';
import { changedKeys, changedWrite, emptiedRate, RATE_KEYS, TERM_KEYS, typedPrefix, typedTerm, validityInvalid } from './settingsRules';
import { usePricingPanel } from './usePricingPanel';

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
  const panel = usePricingPanel(RATE_KEYS, (pricing) => ({ ...pricing }) as Record<string, unknown>);
  const { working, setWorking } = panel;
  const stored = panel.pricing as Record<string, unknown>;
  const changed = changedKeys(RATE_KEYS, working, stored);
  const invalidValidity = validityInvalid(working.validity_days);
  const set = (key: string, value: unknown) => setWorking((values) => ({ ...values, [key]: value }));
  const terms = (working.terms ?? null) as Terms | null;

  return (
    <LibraryPanel
      id="org-rates"
      title={t('org.rates')}
      help={t('org.ratesHelp')}
      editable={editable}
      problems={[]}
      blocked={invalidValidity}
      dirty={changed.length > 0}
      busy={panel.busy}
      onSave={() => void (!invalidValidity && panel.save(changedWrite(changed, working, stored)))}
      onDiscard={panel.discard}
    >
      <div className="rk-qe-grid" key={panel.generation}>
        {FACTORS.map((factor) => {
          const id = `org-${factor.key}`;
          const label = t(`quoteEditor.factor.${factor.key}`);
          if (!editable) return <ShownField key={factor.key} id={id} label={label} text={shownRate(factor, working[factor.key])} />;
          return (
            <NumberField
              key={factor.key}
              id={id}
              label={label}
              value={numberOf(working[factor.key]) ?? factor.fallback}
              percent={factor.percent}
              unit={factor.unit}
              whole={factor.whole}
              invalidText={factor.key === 'validity_days' && invalidValidity ? t('org.validityWholeDays') : undefined}
              // Emptied, a rate stores its fallback or 0: the engine then prices with that value.
              onChange={(value) => set(factor.key, value ?? emptiedRate(factor))}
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
          const value = textOf(terms?.[key]);
          if (!editable) return <ShownField key={key} id={id} label={label} text={value || '—'} />;
          return (
            <TextInput
              key={key}
              id={id}
              label={label}
              value={value}
              onChange={(text) => setWorking((values) => ({ ...values, terms: typedTerm(values.terms as Terms | null | undefined, key, text) }))}
            />
          );
        })}
      </div>
    </LibraryPanel>
  );
}
