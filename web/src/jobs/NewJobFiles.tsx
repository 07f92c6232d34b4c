import { IxIconButton, IxTypography, IxUpload } from '../ui/kit';
import { iconTrashcan } from '@siemens/ix-icons/icons';
import { useTranslation } from 'react-i18next';
import type { BuiltinAgent, JobArtifact } from '../data/records';
import { formatBytes } from '../ui/format';
import { markBidiControls, OutsideText } from '../ui/outsideText';

export interface NewJobFilesProps {
  agent: BuiltinAgent | null;
  files: readonly File[];
  kept: readonly JobArtifact[];
  disabled: boolean;
  onAdd: (files: File[]) => void;
  onRemoveFile: (index: number) => void;
  onRemoveKept: (id: string) => void;
}

function FileRow({ id, name, size, note, removeId, disabled, onRemove }: {
  id?: string;
  name: string;
  size: number | null;
  note?: string;
  removeId: string;
  disabled: boolean;
  onRemove: () => void;
}) {
  const { t } = useTranslation();
  return (
    <li id={id} className="rk-file">
      <span className="rk-file__name" title={markBidiControls(name)}>
        <OutsideText text={name} />
      </span>
      <span className="rk-file__meta">{note ? `${note} · ${formatBytes(size)}` : formatBytes(size)}</span>
      <IxIconButton id={removeId} icon={iconTrashcan} variant="subtle-tertiary" size="24" aria-label={t('newJob.remove')} title={t('newJob.remove')} disabled={disabled} onClick={onRemove} />
    </li>
  );
}

/** The input files: a drop zone with a picker, the files kept from the task run again, the new ones. */
export function NewJobFiles({ agent, files, kept, disabled, onAdd, onRemoveFile, onRemoveKept }: NewJobFilesProps) {
  const { t } = useTranslation();
  const extensions = agent?.input_extensions ?? [];
  const types = extensions.join(' ');
  const heading = !agent ? t('newJob.artifacts') : agent.inputs_optional ? t('newJob.files') : t('newJob.drawings');
  const help = !agent ? t('newJob.artifactsHelp') : agent.inputs_optional ? t('newJob.filesOptional', { types }) : t('newJob.acceptedTypes', { types });
  return (
    <section className="rk-stack">
      <IxTypography format="label">{heading}</IxTypography>
      <IxUpload
        id="new-job-artifacts"
        multiple
        accept={extensions.length ? extensions.join(',') : undefined}
        disabled={disabled}
        selectFileText={t('newJob.selectFiles')}
        i18nUploadFile={t('newJob.uploadButton')}
        onFilesChanged={(event) => onAdd([...(event.detail ?? [])])}
      />
      <IxTypography format="body-sm" className="rk-muted">
        {help}
      </IxTypography>
      {(kept.length > 0 || files.length > 0) && (
        <ul className="rk-file-list">
          {kept.map((artifact) => (
            <FileRow
              key={artifact.id}
              id={`kept-file-${artifact.id}`}
              name={artifact.name}
              size={artifact.size_bytes}
              note={t('newJob.fromSource')}
              removeId={`remove-kept-${artifact.id}`}
              disabled={disabled}
              onRemove={() => onRemoveKept(artifact.id)}
            />
          ))}
          {files.map((file, index) => (
            <FileRow
              key={`${file.name}:${index}`}
              name={file.name}
              size={file.size}
              removeId={`remove-file-${index}`}
              disabled={disabled}
              onRemove={() => onRemoveFile(index)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
