import { IxButton, IxMessageBar } from '../ui/kit';
import { iconDatabaseSafety, iconImport } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { queryKeys } from '../data/queryKeys';
import type { BuiltinAgent } from '../data/records';
import { uiLanguageOf } from '../i18n/languages';
import { createJobAtom } from '../jobs';
import type { UnsavedGuard } from '../platform/unsavedGuard';
import { useUnsavedGuard } from '../platform/useUnsavedGuard';
import { isAdminAtom } from '../state/session';
import { confirmDialog } from '../ui/confirmDialog';
import { builtinAgentsAtom } from '../ui/builtinAgents';
import { formatDateTime, localIsoDate, localizedText } from '../ui/format';
import { PageHeader } from '../ui/PageHeader';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { showErrorToast } from '../ui/toast';
import { WithTooltip } from '../ui/WithTooltip';
import { COMPANY_PANEL, Panels } from './editingPanels';
import { orgSettingsAtom } from '../quote';
import { SuggestionsReview } from './SuggestionsReview';
import { UnsavedPanelsContext, useUnsavedPanels } from './unsavedPanels';

const IMPORT_AGENT = 'data-import';

/**
 * Where the panels of the pricing library and the suggestions review go: the page hands each
 * slot whether the user may edit. The route's page fills the slots with the panels that exist.
 */
export interface OrganizationSlots {
  suggestions?: (editable: boolean) => ReactNode;
  libraries?: (editable: boolean) => ReactNode;
}

const DEFAULT_SLOTS: OrganizationSlots = {
  suggestions: (editable) => <SuggestionsReview editable={editable} />,
  libraries: (editable) => <Panels editable={editable} />,
};

function ImportActions({ agent }: { agent: BuiltinAgent }) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const { mutateAsync: createJob, isPending: creating } = useAtomValue(createJobAtom);

  const checkLibraries = async () => {
    try {
      const job = await createJob({
        title: `${localizedText(agent.name) || agent.id} ${localIsoDate()}`,
        instructions: '',
        engine: null,
        targetWorkerId: null,
        builtinAgent: agent.id,
        options: {
          ...(agent.default_effort ? { effort: agent.default_effort } : {}),
          locale: uiLanguageOf(i18n.language),
          ask_wait_minutes: 30,
        },
        priority: 0,
        files: [],
        submit: true,
      });
      navigate(`/jobs/${job.id}`);
    } catch (error) {
      showErrorToast(t('org.checkFailed'), error);
    }
  };

  return (
    <div className="rk-row">
      <WithTooltip text={t('org.importFilesHelp')}>
        <IxButton id="org-import-files" variant="subtle-primary" icon={iconImport} onClick={() => navigate(`/jobs/new?agent=${IMPORT_AGENT}`)}>
          {t('org.importFiles')}
        </IxButton>
      </WithTooltip>
      <WithTooltip text={t('org.checkLibrariesHelp')}>
        <IxButton
          id="org-check-libraries"
          variant="subtle-primary"
          icon={iconDatabaseSafety}
          loading={creating}
          disabled={creating}
          onClick={() => void checkLibraries()}
        >
          {t('org.checkLibraries')}
        </IxButton>
      </WithTooltip>
    </div>
  );
}

/** The organisation's shared settings: readable by everyone signed in, editable by administrators. */
export function OrganizationPage({ slots = DEFAULT_SLOTS }: { slots?: OrganizationSlots }) {
  const { t } = useTranslation();
  const client = useAtomValue(queryClientAtom);
  const editable = useAtomValue(isAdminAtom);
  const settings = useAtomValue(orgSettingsAtom);
  const agents = useAtomValue(builtinAgentsAtom).data;
  const importAgent = agents?.find((agent) => agent.id === IMPORT_AGENT && agent.enabled);

  useEffect(() => {
    void client.invalidateQueries({ queryKey: queryKeys.suggestions, exact: true });
  }, [client]);

  // Panels with unsaved edits hold navigation, reloads and closing the window behind one question.
  const { unsaved, report } = useUnsavedPanels();
  const pending = unsaved.size > 0;
  const ask = () => confirmDialog(t('org.discard'), t('org.discardConfirm'), t('org.discard'), t('common.back'));
  const guard = useRef<UnsavedGuard>({ pending: () => pending, ask });
  guard.current = { pending: () => pending, ask };
  useUnsavedGuard(guard, pending);

  // Settings that can't be read show the failure with a retry in place of the panels; a failed
  // refresh keeps the panels (and the edits in them) and says that they show what was read last.
  const unread = failedRead(settings);
  const stale = staleRead(settings);
  const row = settings.data;
  return (
    <div className="rk-page rk-org rk-stack">
      <PageHeader title={t('org.title')} subtitle={t('org.subtitle')} actions={importAgent && <ImportActions agent={importAgent} />} />
      {!editable && (
        <IxMessageBar id="org-read-only" type="info" persistent>
          {t('org.readOnly')}
        </IxMessageBar>
      )}
      {unread && (
        <section id="org-load-failed" className="rk-panel">
          <h2 className="rk-panel__title">{t('org.loadFailed')}</h2>
          <ReadFailed id="org-settings-failed" read={unread} />
        </section>
      )}
      {stale && <ReadStale id="org-settings-stale" read={stale} />}
      {row && (
        <UnsavedPanelsContext value={report}>
          <div id="org-panels" className="rk-stack">
            {slots.suggestions?.(editable)}
            {COMPANY_PANEL.render(editable)}
            {slots.libraries?.(editable)}
            <p id="org-updated" className="rk-muted">
              {t('org.updated', { at: formatDateTime(row.updated_at) })}
            </p>
          </div>
        </UnsavedPanelsContext>
      )}
    </div>
  );
}
