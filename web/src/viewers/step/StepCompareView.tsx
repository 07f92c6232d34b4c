import { IxButton, IxMessageBar, IxToggle } from '../../ui/kit';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fileSameness, type FileSameness } from '../../compare';
import type { ModelNumbers } from '../../../web-workers/meshCompareProtocol';
import { errorText } from '../../ui/format';
import { useThemeColor } from '../themeColor';
import { useViewSync } from '../useViewSync';
import { ViewerFrame } from '../ViewerFrame';
import { ViewerLoading } from '../ViewerLoading';
import { compareStepModels, type StepComparison } from './compareStepModels';
import type { CameraView } from './stepCamera';
import type { FaceKey } from './stepPaint';
import type { CanvasSize } from './stepView';
import { StepViewer } from './StepViewer';

export interface StepSide {
  data: Uint8Array;
  name: string;
  label: string;
}

export interface StepCompareViewProps {
  /** The older version's model. */
  left?: StepSide;
  /** The newer version's model. */
  right?: StepSide;
  id: string;
  hint?: string;
  /** Hides the state tag when only one model is shown. */
  untagged?: boolean;
}

const ALARM_FALLBACK = 0xd72332;
const SUCCESS_FALLBACK = 0x2c8500;

const TAG_TEXT = {
  added: 'compare.added',
  removed: 'compare.removed',
  same: 'compare.unchanged',
  changed: 'compare.changed',
} as const satisfies Record<FileSameness, string>;

function StateTag({ id, state }: { id: string; state: FileSameness }) {
  const { t } = useTranslation();
  return (
    <span id={`${id}-state`} className={`rk-sbs__tag rk-sbs__tag--${state}`}>
      {t(TAG_TEXT[state])}
    </span>
  );
}

/** Two versions of a STEP model: the one there is when only one exists or both are the same, else both with their changed faces marked. */
export function StepCompareView({ left, right, id, hint, untagged = false }: StepCompareViewProps) {
  const older = left?.data;
  const newer = right?.data;
  // Large models are compared byte by byte: once per pair of files, not per render.
  const state = useMemo(() => fileSameness(older, newer), [older, newer]);
  if (!state) return null;
  if (state === 'changed') return <ChangedModels left={left!} right={right!} id={id} hint={hint} />;
  const [side, file] = state === 'removed' ? (['left', left!] as const) : (['right', right!] as const);
  return (
    <div id={id} className="rk-sbs">
      {!untagged && (
        <div className="rk-sbs__bar">
          <StateTag id={id} state={state} />
        </div>
      )}
      <ViewerFrame id={`${id}-${side}`} resetOn={file.data}>
        <StepViewer id={`${id}-${side}`} data={file.data} hint={hint} />
      </ViewerFrame>
    </div>
  );
}

type Outcome = { status: 'done'; comparison: StepComparison } | { status: 'failed'; message: string };

/** An outcome with the inputs it belongs to: one of other inputs is not shown. */
interface TaggedOutcome {
  older: Uint8Array;
  newer: Uint8Array;
  retry: number;
  outcome: Outcome;
}

const joinCanvases = (a: CanvasSize, b: CanvasSize): CanvasSize => [Math.min(a[0], b[0]), Math.min(a[1], b[1])];

function ChangedModels({ left, right, id, hint }: { left: StepSide; right: StepSide; id: string; hint?: string }) {
  const { t } = useTranslation();
  const [retry, setRetry] = useState(0);
  const [last, setLast] = useState<TaggedOutcome | null>(null);
  const older = left.data;
  const newer = right.data;

  useEffect(() => {
    const controller = new AbortController();
    const settle = (outcome: Outcome) => {
      if (!controller.signal.aborted) setLast({ older, newer, retry, outcome });
    };
    compareStepModels(older, newer, controller.signal).then(
      (comparison) => settle({ status: 'done', comparison }),
      (error: unknown) => settle({ status: 'failed', message: errorText(error) }),
    );
    return () => controller.abort();
  }, [older, newer, retry]);

  const outcome = last && last.older === older && last.newer === newer && last.retry === retry ? last.outcome : null;

  if (outcome?.status === 'failed') {
    return (
      <div id={id} className="rk-sbs">
        <div className="rk-step-cmp__failed">
          <IxMessageBar type="alarm" persistent>
            {t('compare.failed', { message: outcome.message })}
          </IxMessageBar>
          <IxButton id={`${id}-retry`} variant="secondary" onClick={() => setRetry((count) => count + 1)}>
            {t('common.retry')}
          </IxButton>
        </div>
        <ViewerFrame id={`${id}-right`} resetOn={newer}>
          <StepViewer id={`${id}-right`} data={newer} hint={hint} />
        </ViewerFrame>
      </div>
    );
  }
  if (outcome?.status === 'done') return <ComparedModels comparison={outcome.comparison} left={left} right={right} id={id} hint={hint} />;
  return (
    <div id={id} className="rk-sbs">
      <div className="rk-sbs__bar">
        <StateTag id={id} state="changed" />
      </div>
      <div className="rk-sbs__sides">
        {(['left', 'right'] as const).map((side) => (
          <section key={side} data-side={side} className={`rk-sbs__side rk-sbs__side--${side}`}>
            <h3 className="rk-sbs__label">{(side === 'left' ? left : right).label}</h3>
            <ViewerLoading id={`${id}-${side}`} text={t('compare.loading')} />
          </section>
        ))}
      </div>
    </div>
  );
}

const coloured = (faces: ReadonlySet<FaceKey>, color: number): ReadonlyMap<FaceKey, number> => new Map([...faces].map((face) => [face, color]));

function ComparedModels({ comparison, left, right, id, hint }: { comparison: StepComparison; left: StepSide; right: StepSide; id: string; hint?: string }) {
  const { t, i18n } = useTranslation();
  const sync = useViewSync<CameraView, CanvasSize>(joinCanvases);
  const alarm = useThemeColor('--theme-color-alarm', ALARM_FALLBACK);
  const success = useThemeColor('--theme-color-success', SUCCESS_FALLBACK);
  const { meshes, changed, numbers, frame } = comparison;
  const colors = useMemo(() => ({ left: coloured(changed.left, alarm), right: coloured(changed.right, success) }), [changed, alarm, success]);
  const format = new Intl.NumberFormat(i18n.language, { maximumFractionDigits: 2 });
  const numbersText = ({ volume, size }: ModelNumbers) => t('compare.stepNumbers', { volume: format.format(volume / 1000), size: size.map((value) => format.format(value)).join(' × ') });
  const shownFrame = sync.on && frame ? frame : undefined;

  return (
    <div id={id} className="rk-sbs">
      <div className="rk-sbs__bar">
        <StateTag id={id} state="changed" />
        <IxToggle id={`${id}-sync`} checked={sync.on} textOn={t('compare.syncViews')} textOff={t('compare.syncViews')} onCheckedChange={(event) => sync.setOn(!!event.detail)} />
        {changed.left.size === 0 && changed.right.size === 0 && <span className="rk-sbs__note">{t('compare.shapeUnchanged')}</span>}
      </div>
      <div className="rk-sbs__sides">
        {(['left', 'right'] as const).map((side) => {
          const sideId = `${id}-${side}`;
          const file = side === 'left' ? left : right;
          return (
            <section
              key={side}
              data-side={side}
              data-changed-faces={changed[side].size}
              data-faces={meshes[side].reduce((sum, mesh) => sum + mesh.faces.length, 0)}
              className={`rk-sbs__side rk-sbs__side--${side}`}
            >
              <h3 className="rk-sbs__label">{file.label}</h3>
              <p className="rk-sbs__numbers">{numbersText(numbers[side])}</p>
              <ViewerFrame id={sideId} resetOn={meshes[side]}>
                <StepViewer id={sideId} meshes={meshes[side]} faceColors={colors[side]} camera={sync[side]} frame={shownFrame} hint={hint} />
              </ViewerFrame>
            </section>
          );
        })}
      </div>
    </div>
  );
}
