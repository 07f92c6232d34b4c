import { IxButton, IxMessageBar, IxToggle } from '../../ui/kit';
import { iconFitToScreen } from '@siemens/ix-icons/icons';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import { errorText } from '../../ui/format';
import { WithTooltip } from '../../ui/WithTooltip';
import type { ViewerReview } from '../viewerReview';
import type { Box3Like, FixedView, Vec3 } from './stepCamera';
import type { FaceKey } from './stepPaint';
import { StepReading, stepFailureText } from './StepReading';
import { StepView, type CameraLink, type ModelInfo } from './stepView';
import { runStepWorker } from './stepWorker';

export type StepViewerProps = {
  id: string;
  /** A text for the toolbar. */
  hint?: string;
  review?: ViewerReview;
  /** Colours by face (24-bit numbers), for compares: faces without an entry are the unchanged colour. */
  faceColors?: ReadonlyMap<FaceKey, number>;
  /** The coupling of the camera with a second model view. */
  camera?: CameraLink;
  /** The box the fixed views fit instead of the model's own. */
  frame?: Box3Like;
} & ({ data: Uint8Array; meshes?: undefined } | { meshes: StepMesh[]; data?: Uint8Array });

/** While loading, `since` is when the worker took the model up (null before, or for given meshes). */
type ViewerState = { status: 'loading'; since: number | null } | { status: 'ready'; info: ModelInfo } | { status: 'failed'; message: string };

const SIDE_VIEWS: readonly (readonly [FixedView, 'viewer.front' | 'viewer.top' | 'viewer.right'])[] = [
  ['front', 'viewer.front'],
  ['top', 'viewer.top'],
  ['right', 'viewer.right'],
];

/** The STEP model viewer: turn, pan and zoom, fixed views, edges, and a snapshot for review comments. */
export function StepViewer({ data, meshes, id, hint, review, faceColors, camera, frame }: StepViewerProps) {
  const { t, i18n } = useTranslation();
  const rootRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<StepView | null>(null);
  const [state, setState] = useState<ViewerState>({ status: 'loading', since: null });
  const stopRef = useRef<() => void>(() => undefined);
  const [edges, setEdges] = useState(true);
  // What a model takes when it arrives; later changes go to the view directly.
  const latest = useRef({ faceColors, edges, frame });
  useLayoutEffect(() => {
    latest.current = { faceColors, edges, frame };
  });

  useEffect(() => {
    setState({ status: 'loading', since: null });
    let view: StepView;
    try {
      view = new StepView(canvasRef.current!, rootRef.current!);
    } catch (error) {
      setState({ status: 'failed', message: errorText(error) });
      return;
    }
    view.frame = latest.current.frame;
    viewRef.current = view;
    // Leaving the view drops its answer; the user's Stop ends the reading, and the view stays to say so.
    const controller = new AbortController();
    const stop = new AbortController();
    stopRef.current = () => stop.abort();
    const started = () => {
      if (!controller.signal.aborted && !stop.signal.aborted) setState({ status: 'loading', since: performance.now() });
    };
    (meshes ? Promise.resolve(meshes) : runStepWorker(data!, controller.signal, undefined, started, stop.signal)).then(
      (arrived) => {
        if (controller.signal.aborted) return;
        // An assembly whose parts are other files reads as no shape at all.
        if (arrived.every((mesh) => mesh.index.length === 0)) {
          setState({ status: 'failed', message: t('viewer.stepEmpty') });
          return;
        }
        try {
          setState({ status: 'ready', info: view.load(arrived, latest.current.faceColors, latest.current.edges) });
        } catch (error) {
          setState({ status: 'failed', message: errorText(error) });
        }
      },
      (error: unknown) => {
        // An aborted request belongs to a view that is gone: nothing to say.
        if (controller.signal.aborted) return;
        setState({ status: 'failed', message: stop.signal.aborted ? t('viewer.stepStopped') : stepFailureText(error, errorText, t) });
      },
    );
    return () => {
      controller.abort();
      viewRef.current = null;
      view.dispose();
    };
  }, [data, meshes]);

  useEffect(() => {
    if (camera) return viewRef.current?.couple(camera);
  }, [camera, data, meshes]);

  useEffect(() => viewRef.current?.paint(faceColors), [faceColors]);
  useEffect(() => viewRef.current?.setEdges(edges), [edges]);
  useEffect(() => {
    if (viewRef.current) viewRef.current.frame = frame;
  }, [frame]);

  const ready = state.status === 'ready';
  const show = (name: FixedView) => viewRef.current?.showView(name, true);
  const comment = () => {
    const view = viewRef.current;
    const canvas = canvasRef.current;
    if (view && canvas && review?.onComment) review.onComment(view.snapshot(getComputedStyle(canvas).backgroundColor));
  };

  return (
    <div id={id} ref={rootRef} className="rk-viewer">
      <div className="rk-viewer__toolbar rk-toolbar">
        <IxButton id={`${id}-fit`} variant="subtle-primary" icon={iconFitToScreen} onClick={() => show('iso')}>
          {t('viewer.fit')}
        </IxButton>
        {review?.onComment && ready && (
          <WithTooltip text={t('review.commentViewHelp')}>
            <IxButton id={`${id}-comment`} className="rk-view-comment" variant="subtle-primary" onClick={comment}>
              {t('review.comment')}
            </IxButton>
          </WithTooltip>
        )}
        {SIDE_VIEWS.map(([name, label]) => (
          <IxButton key={name} id={`${id}-${name}`} variant="subtle-primary" onClick={() => show(name)}>
            {t(label)}
          </IxButton>
        ))}
        <IxToggle id={`${id}-edges`} checked={edges} textOn={t('viewer.edges')} textOff={t('viewer.edges')} onCheckedChange={(event) => setEdges(!!event.detail)} />
        {ready && state.info.size && <span className="rk-viewer__info">{infoText(state.info.size, state.info, i18n.language, t)}</span>}
        {hint && <span className="rk-viewer__hint">{hint}</span>}
      </div>
      <div className="rk-viewer__body">
        <div ref={canvasRef} className="rk-viewer__canvas">
          {state.status === 'loading' && <StepReading id={id} since={state.since} onStop={() => stopRef.current()} />}
          {state.status === 'failed' && (
            <div className="rk-viewer__overlay">
              <IxMessageBar type="alarm" persistent>
                {t('viewer.failed', { message: state.message })}
              </IxMessageBar>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

function infoText(size: Vec3, { parts, triangles }: ModelInfo, language: string, t: (key: 'viewer.stepInfo', values: Record<string, string | number>) => string): string {
  const millimetres = new Intl.NumberFormat(language, { maximumFractionDigits: 2 });
  return t('viewer.stepInfo', {
    size: `${size.map((value) => millimetres.format(value)).join(' × ')} mm`,
    parts,
    triangles: new Intl.NumberFormat(language).format(triangles),
  });
}
