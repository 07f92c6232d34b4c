// The overview's actions on the whole pack: continue the rest, the ZIP downloads, the process
// cards, the cut list and the review notes.
import { iconDocument, iconDownload, iconFolderDown, iconRedo, iconTextDocument, iconXlsDocument } from '@siemens/ix-icons/icons';
import { IxButton } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useTranslation } from 'react-i18next';
import { bundleFileName, revisionNo } from '../data/jobModel';
import { versionFileName } from '../ui/fileNames';
import type { Job, JobArtifact } from '../data/records';
import { BundleTooLargeError, downloadArtifactAtom, downloadBundleAtom } from '../jobs';
import type { ContinueRest } from './packTabProps';
import { notifySaved } from '../ui/savedNotice';
import { showErrorToast, showNoticeToast } from '../ui/toast';
import { confirmUncheckedDownload } from './confirmUncheckedDownload';
import { continueRestParts } from './continueRest';
import type { PackDocument } from './packDocument';
import { companionName, type PackCompanion } from './packFiles';
import { flatsFolder } from './packParts';
import type { PackMarks } from './usePackMarks';

export interface PackActionsProps {
  job: Job;
  pack: PackDocument;
  /** Every visible output: the ZIPs take each of them, also a second of the same name. */
  outputs: readonly JobArtifact[];
  /** The outputs by name, for the single files the row opens or saves. */
  byName: ReadonlyMap<string, JobArtifact>;
  onOpenFile: (artifact: JobArtifact) => void;
  continueRest?: ContinueRest;
  marks?: PackMarks;
}

/** The outputs in the flat patterns' folder; none when the pack names no folder. */
export function flatOutputs(pack: PackDocument, outputs: readonly JobArtifact[]): JobArtifact[] {
  const folder = flatsFolder(pack);
  return folder === null ? [] : outputs.filter((output) => output.name.startsWith(`${folder}/`));
}

export function PackActions({ job, pack, outputs, byName, onOpenFile, continueRest, marks }: PackActionsProps) {
  const { t } = useTranslation();
  const bundle = useAtomValue(downloadBundleAtom);
  const single = useAtomValue(downloadArtifactAtom);
  const companion = (role: PackCompanion) => {
    const name = companionName(role, (candidate) => byName.has(candidate));
    return name === null ? undefined : byName.get(name);
  };
  const everything = outputs;
  const flats = flatOutputs(pack, outputs);
  const cards = companion('processCards');
  const notes = companion('reviewNotes');
  const cutList = companion('cutList');
  const rest = continueRest ? continueRestParts(pack) : [];

  const saved = async (save: () => Promise<string | null>) => {
    try {
      const path = await save();
      if (path !== null) notifySaved(t, path);
    } catch (error) {
      if (error instanceof BundleTooLargeError) showNoticeToast('error', t('common.error'), t('job.bundleTooLarge'));
      else showErrorToast(t('common.error'), error);
    }
  };
  const zip = async (kind: 'outputs' | 'flats', artifacts: readonly JobArtifact[]) => {
    if (!(await confirmUncheckedDownload(marks))) return;
    await saved(() => bundle.mutateAsync({ fileName: bundleFileName(t, kind, job.title, job), artifacts }));
  };

  return (
    <>
      <div className="rk-pack-actions">
        {continueRest && rest.length > 0 && (
          <span className="rk-why" title={continueRest.blocked ?? t('pack.continueHelp', { n: rest.length })}>
            <IxButton id="pack-continue" variant="primary" icon={iconRedo} disabled={continueRest.blocked !== null} onClick={() => continueRest.onStart(rest)}>
              {t('pack.continue')}
            </IxButton>
          </span>
        )}
        <IxButton id="pack-download-all" variant="secondary" icon={iconDownload} disabled={everything.length === 0} loading={bundle.isPending} onClick={() => void zip('outputs', everything)}>
          {t('pack.downloadAll')}
        </IxButton>
        <IxButton id="pack-download-flats" variant="secondary" icon={iconFolderDown} disabled={flats.length === 0} loading={bundle.isPending} onClick={() => void zip('flats', flats)}>
          {t('pack.downloadFlats')}
        </IxButton>
        <IxButton id="pack-open-cards" variant="secondary" icon={iconDocument} disabled={!cards} onClick={() => cards && onOpenFile(cards)}>
          {t('pack.cards')}
        </IxButton>
        <IxButton
          id="pack-download-cut-list"
          variant="secondary"
          icon={iconXlsDocument}
          disabled={!cutList}
          loading={single.isPending}
          onClick={() => cutList && void saved(() => single.mutateAsync({ artifact: cutList, name: versionFileName(job.title, revisionNo(job), cutList.name) }))}
        >
          {t('pack.cutList')}
        </IxButton>
        <IxButton id="pack-open-notes" variant="secondary" icon={iconTextDocument} disabled={!notes} onClick={() => notes && onOpenFile(notes)}>
          {t('pack.reviewNotes')}
        </IxButton>
      </div>
      {continueRest?.blocked && rest.length > 0 && (
        <p id="pack-continue-blocked" className="rk-pack-continue-blocked rk-muted">
          {continueRest.blocked}
        </p>
      )}
    </>
  );
}
