import { useTranslation } from 'react-i18next';
import { LibraryPanel, ShownField } from './LibraryPanel';
import { shownNumber } from './libraryText';
import { NumberField, SHEET_RULES, type SheetRuleKey } from '../quote';
import { changedKeys, changedWrite, sheetRuleProblems, SHEET_RULE_KEYS, storedRules } from './settingsRules';
import { usePricingPanel } from './usePricingPanel';
import { rebaseRecord } from './workingRebase';

/** The sheet-metal rule values the agents draft with. */
export function SheetRulesEditor({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const panel = usePricingPanel(SHEET_RULE_KEYS, {
    toWorking: storedRules,
    differs: (a, b) => changedKeys(SHEET_RULE_KEYS, a, b).length > 0,
    writeOf: (values, pricing) => changedWrite(changedKeys(SHEET_RULE_KEYS, values, storedRules(pricing)), values, pricing),
    rebase: rebaseRecord,
  });
  const { working, setWorking } = panel;
  const problems = sheetRuleProblems(working, panel.label);
  const set = (key: SheetRuleKey, value: number | undefined) =>
    setWorking((values) => {
      const next = { ...values };
      if (value === undefined) delete next[key];
      else next[key] = value;
      return next;
    });

  return (
    <LibraryPanel
      id="org-sheet-rules"
      title={t('org.sheetRules')}
      help={t('org.sheetRulesHelp')}
      editable={editable}
      problems={problems}
      dirty={panel.dirty}
      stale={panel.stale}
      busy={panel.busy}
      onSave={(anyway) => void (problems.length === 0 && panel.save(anyway))}
      onDiscard={panel.discard}
    >
      <div className="rk-qe-grid" key={panel.generation}>
        {SHEET_RULES.map((rule) => {
          const id = `org-rule-${rule.key}`;
          const label = t(`org.sheetRule.${rule.key}`);
          const value = working[rule.key] ?? rule.fallback;
          const percent = rule.unit === '%';
          return (
            <div key={rule.key} className="rk-stack rk-org-rule">
              {editable ? (
                <NumberField id={id} label={label} value={value} percent={percent} unit={percent ? undefined : rule.unit} onChange={(number) => set(rule.key, number)} />
              ) : (
                <ShownField id={id} label={label} text={percent ? `${Math.round(value * 100 * 100) / 100} %` : `${shownNumber(value)} ${rule.unit}`} />
              )}
              <span className="rk-setting__help">{t(`org.sheetRuleHelp.${rule.key}`)}</span>
            </div>
          );
        })}
      </div>
    </LibraryPanel>
  );
}
