import { IxButton, IxInput, showToast } from '../ui/kit';
import { iconUpload } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useRef, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import { COMPANY_FIELDS, companyDiffers, tidyCompany, withinLimit, type CompanyField } from './companyProfile';
import { fitLogo, LogoTooLargeError } from './logo';
import { ChangedMeanwhileBar } from './ChangedMeanwhileBar';
import { orgSettingsAtom, readSettingsNow, setCompanyAtom } from '../quote';
import { useReportUnsaved } from './unsavedPanels';
import { usePanelSave, useWorkingCopy } from './useWorkingCopy';
import { rebaseRecord } from './workingRebase';

const LOGO_TYPES = 'image/png,image/jpeg,image/webp,image/svg+xml';

function labelKey(field: CompanyField): string {
  if (field === 'name') return 'settings.companyName';
  if (field === 'name_en') return 'settings.companyNameEn';
  return `org.company.${field}`;
}

const HELP: Partial<Record<CompanyField, string>> = { name_en: 'settings.companyNameEnHelp', business: 'org.businessHelp' };

/** The company profile: a form for administrators, the values for members. */
export function CompanyPanel({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const stored = useAtomValue(orgSettingsAtom).data?.company ?? null;
  const { mutateAsync: saveCompany } = useAtomValue(setCompanyAtom);
  const client = useAtomValue(queryClientAtom);
  // The working copy follows the stored profile while it holds no edits, and keeps them (with a
  // bar) when another administrator's change arrives; a save is based on the profile it was made
  // from, so that it never silently writes over that change. Saved anyway, only the fields the
  // user changed are carried over onto the profile stored now.
  const { copy, current, rebasedOnto, ...outcome } = useWorkingCopy(stored, (profile) => JSON.stringify(profile), tidyCompany, companyDiffers, rebaseRecord);
  const { working, setWorking, dirty } = copy;
  const { busy: saving, save } = usePanelSave(outcome, async (anyway: boolean) => {
    let base = current().basis;
    let sent = current().working;
    if (anyway) {
      base = (await readSettingsNow(client))?.company ?? null;
      sent = rebasedOnto(base);
    }
    const row = await saveCompany({ company: tidyCompany(sent), base });
    return { written: row.company ?? null, sent };
  });
  const fileInput = useRef<HTMLInputElement>(null);
  useReportUnsaved('org-company', editable && dirty);
  const set = (field: CompanyField, value: string | undefined) => setWorking((profile) => ({ ...profile, [field]: value }));
  // The limits count characters; the input's own maxLength would count UTF-16 units and take only
  // half as many characters outside the basic plane. A cut text is put back into the input, which
  // would otherwise keep showing what was typed.
  const type = (field: CompanyField, event: CustomEvent<string>) => {
    const typed = fieldValue(event);
    const kept = withinLimit(field, typed);
    if (kept !== typed) (event.target as HTMLIxInputElement).value = kept;
    set(field, kept);
  };

  const chooseLogo = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Emptied at once, so that the same file can be chosen again.
    input.value = '';
    if (!file) return;
    try {
      set('logo', await fitLogo(file));
    } catch (error) {
      const message = error instanceof LogoTooLargeError ? t('settings.logoTooLarge') : t('settings.logoInvalid', { name: file.name });
      void showToast({ type: 'error', title: t('common.error'), message });
    }
  };

  const logo = working.logo;
  return (
    <section id="org-company" className="rk-panel">
      <div className="rk-panel__head">
        <h2 className="rk-panel__title">{t('settings.company')}</h2>
      </div>
      <p className="rk-setting__help">{t('settings.companyHelp')}</p>
      {editable && copy.stale && dirty && <ChangedMeanwhileBar id="org-company" busy={saving} onDiscard={copy.discard} onSaveAnyway={() => void save(true)} />}
      {COMPANY_FIELDS.map((field) => {
        if (field === 'logo') {
          return (
            <div key={field} className="rk-setting">
              <div>
                <div className="rk-setting__label">{t('settings.logo')}</div>
                <div className="rk-setting__help">{t('settings.logoHelp')}</div>
              </div>
              <div className="rk-stack">
                {logo ? (
                  <img id="org-company-logo" className="rk-company-logo" src={logo} alt={t('settings.logo')} />
                ) : (
                  <span id="org-company-logo" className="rk-muted">
                    {t('settings.logoNone')}
                  </span>
                )}
                {editable && (
                  <div className="rk-row">
                    {logo && (
                      <IxButton id="org-company-logo-remove" variant="subtle-primary" onClick={() => set('logo', undefined)}>
                        {t('settings.logoRemove')}
                      </IxButton>
                    )}
                    <IxButton id="org-company-logo-upload" variant="subtle-primary" icon={iconUpload} onClick={() => fileInput.current?.click()}>
                      {t('settings.logoUpload')}
                    </IxButton>
                    <input id="org-company-logo-file" ref={fileInput} type="file" accept={LOGO_TYPES} hidden onChange={(event) => void chooseLogo(event)} />
                  </div>
                )}
              </div>
            </div>
          );
        }
        const help = HELP[field];
        if (!editable) {
          return (
            <div key={field} className="rk-setting">
              <div className="rk-setting__label">{t(labelKey(field))}</div>
              <div id={`org-company-${field}`} className="rk-setting__value">{working[field] || '—'}</div>
            </div>
          );
        }
        return (
          <IxInput
            key={field}
            id={`org-company-${field}`}
            label={t(labelKey(field))}
            helperText={help ? t(help) : undefined}
            value={working[field] ?? ''}
            onValueChange={(event) => type(field, event)}
          />
        );
      })}
      {editable && (
        <div className="rk-row">
          <IxButton id="org-company-save" variant="primary" loading={saving} disabled={!dirty || saving} onClick={() => void save(false)}>
            {t('settings.save')}
          </IxButton>
        </div>
      )}
    </section>
  );
}
