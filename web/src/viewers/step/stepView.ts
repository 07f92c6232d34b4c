// One model view: the scene, its camera and orbit controls on a pooled renderer, the fixed views
// with their animation, and the coupling of the camera with a second view.
import { DirectionalLight, HemisphereLight, PerspectiveCamera, Scene, type Object3D } from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import { prefersReducedMotion } from '../../ui/motion';
import { canvasToPng, makeSnapshot, snapshotCanvas, SnapshotError } from '../snapshot';
import type { ViewSyncLink } from '../viewSync';
import { releaseRenderer, takeRenderer } from './rendererPool';
import {
  easeInOutCubic,
  fitCamera,
  fovForHeight,
  interpolateCamera,
  VIEW_DIRECTIONS,
  VIEW_FOV,
  type Box3Like,
  type CameraPose,
  type CameraView,
  type FixedView,
  type Vec3,
} from './stepCamera';
import { buildModel, disposeModel, materialSamples, paintModel, showEdges, type StepModel } from './stepModel';
import type { FaceKey } from './stepPaint';

/** A model view's frame for its coupling: its canvas size in pixels. */
export type CanvasSize = readonly [number, number];

export type CameraLink = ViewSyncLink<CameraView, CanvasSize>;

export interface ModelInfo {
  /** The bounding box's sizes in millimetres; none for a model without any vertex. */
  size: Vec3 | null;
  parts: number;
  triangles: number;
}

const VIEW_ANIMATION_MS = 600;

export class StepView {
  private readonly renderer = takeRenderer();
  private readonly scene = new Scene();
  private readonly camera = new PerspectiveCamera(VIEW_FOV, 1, 0.1, 10_000_000);
  private readonly controls: OrbitControls;
  /** Where the controls listen for keys: the canvas's root node when they started. */
  private readonly keyRoot: Node;
  private readonly observer: ResizeObserver;
  private model: StepModel | null = null;
  private size: CanvasSize | null = null;
  private link: CameraLink | null = null;
  /** A view from the other side that came before the model. */
  private held: CameraView | null = null;
  private applying = false;
  private muted = false;
  private animation = 0;
  private preparing: ReturnType<typeof setTimeout> | undefined;
  /** The materials whose shaders were made before the model came, kept until it is drawn: their shaders go with the last of them. */
  private samples: ReturnType<typeof materialSamples> | null = null;
  /** The box the fixed views fit instead of the model's own. */
  frame: Box3Like | undefined;

  /** `host` is the canvas element the renderer draws into; `root` carries the view for tests and tools. */
  constructor(
    private readonly host: HTMLElement,
    private readonly root: HTMLElement,
  ) {
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    host.prepend(this.renderer.domElement);
    this.camera.up.set(0, 0, 1);
    const sky = new HemisphereLight(0xffffff, 0x444a55, 1.6);
    sky.position.set(0, 0, 1);
    const key = new DirectionalLight(0xffffff, 1.8);
    key.position.set(1, 1, 2);
    this.camera.add(key, key.target);
    this.scene.add(sky, this.camera);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.keyRoot = this.renderer.domElement.getRootNode();
    this.controls.enableDamping = false;
    this.controls.addEventListener('change', this.changed);
    this.controls.addEventListener('start', this.stopAnimation);
    this.observer = new ResizeObserver(() => this.resize());
    this.observer.observe(host);
    // While the model is read its shaders are made, one in each task, not in the task that shows it.
    this.samples = materialSamples();
    this.prepare(this.samples.objects);
  }

  private prepare([sample, ...rest]: Object3D[]): void {
    this.preparing = setTimeout(() => {
      if (!sample || this.model) return;
      this.scene.add(sample);
      try {
        this.render();
      } finally {
        this.scene.remove(sample);
      }
      // What was drawn is not shown: the frame is cleared again, the reading shown over it.
      this.renderer.clear();
      this.prepare(rest);
    });
  }

  get loaded(): boolean {
    return this.model !== null;
  }

  /** Builds, paints and shows the model; then the held view, or the isometric view. */
  load(meshes: readonly StepMesh[], faceColors: ReadonlyMap<FaceKey, number> | undefined, edges: boolean): ModelInfo {
    const model = buildModel(meshes);
    paintModel(model, faceColors);
    showEdges(model, edges);
    this.scene.add(model.group);
    this.model = model;
    this.resize();
    this.dropSamples();
    const held = this.held;
    this.held = null;
    const joined = this.link && this.size ? this.link.frame(this.size).joined : false;
    if (held && !joined) {
      this.fitNearFar('iso');
      this.receive(held);
    } else {
      this.showView('iso', false);
    }
    const { min, max } = model.box;
    const size: Vec3 | null = model.box.isEmpty() ? null : [max.x - min.x, max.y - min.y, max.z - min.z];
    return { size, parts: meshes.length, triangles: model.triangles };
  }

  paint(faceColors: ReadonlyMap<FaceKey, number> | undefined): void {
    if (!this.model) return;
    paintModel(this.model, faceColors);
    this.render();
  }

  setEdges(on: boolean): void {
    if (!this.model) return;
    showEdges(this.model, on);
    this.render();
  }

  /** Couples the camera with another view's; the returned function uncouples it. */
  couple(link: CameraLink): () => void {
    this.link = link;
    const detach = link.attach(
      (view) => this.receive(view),
      () => {
        this.held = null;
      },
    );
    return () => {
      detach();
      if (this.link === link) this.link = null;
    };
  }

  /** Moves to a fixed view, animated unless the system asks for reduced motion. */
  showView(name: FixedView, animate: boolean): void {
    const fitted = this.fitNearFar(name);
    if (!fitted) return;
    const to: CameraPose = { position: fitted.position, target: fitted.target, fov: VIEW_FOV };
    this.stopAnimation();
    if (!animate || prefersReducedMotion()) {
      this.place(to);
      return;
    }
    const from = this.pose();
    const start = performance.now();
    this.host.dataset.animating = 'true';
    const step = (now: number) => {
      const t = Math.min(1, (now - start) / VIEW_ANIMATION_MS);
      this.place(interpolateCamera(from, to, easeInOutCubic(t)));
      if (t < 1) this.animation = requestAnimationFrame(step);
      else this.stopAnimation();
    };
    this.animation = requestAnimationFrame(step);
  }

  /** A PNG of the view as it is drawn now. */
  snapshot(background: string): Promise<Blob> {
    return makeSnapshot(async () => {
      if (!this.model || !this.size) throw new SnapshotError('notShown');
      this.render();
      const canvas = this.renderer.domElement;
      const context = snapshotCanvas(canvas.width, canvas.height, background);
      context.drawImage(canvas, 0, 0);
      return canvasToPng(context.canvas);
    });
  }

  dispose(): void {
    clearTimeout(this.preparing);
    this.dropSamples();
    this.stopAnimation();
    this.observer.disconnect();
    this.stopControls();
    if (this.model) disposeModel(this.model);
    this.model = null;
    this.scene.clear();
    releaseRenderer(this.renderer);
  }

  /**
   * The controls stop listening for keys on the canvas's root node as they find it when they stop.
   * A view is mostly disposed after the page took its canvas out of the document, when that node
   * is the detached tree: the document would go on listening and keep the controls, this view and
   * the whole page it was on. They are stopped on the node they started on.
   */
  private stopControls(): void {
    const canvas = this.renderer.domElement;
    canvas.getRootNode = () => this.keyRoot;
    try {
      this.controls.dispose();
    } finally {
      delete (canvas as Partial<HTMLCanvasElement>).getRootNode;
    }
  }

  private dropSamples(): void {
    this.samples?.dispose();
    this.samples = null;
  }

  private readonly stopAnimation = () => {
    cancelAnimationFrame(this.animation);
    this.animation = 0;
    delete this.host.dataset.animating;
  };

  private render(): void {
    this.renderer.render(this.scene, this.camera);
  }

  private pose(): CameraView {
    return {
      position: this.camera.position.toArray(),
      target: this.controls.target.toArray(),
      fov: this.camera.fov,
      height: this.size?.[1] ?? 0,
    };
  }

  /** Every move renders; a move of a loaded, coupled view is shown to the other side, unless it came from there. */
  private readonly changed = () => {
    if (this.muted) return;
    this.render();
    if (!this.link || !this.model || this.applying) return;
    const view = this.pose();
    this.root.dataset.camera = JSON.stringify(view);
    this.link.report(view);
  };

  private place({ position, target, fov }: CameraPose): void {
    this.camera.position.set(...position);
    this.controls.target.set(...target);
    this.camera.fov = fov;
    this.camera.updateProjectionMatrix();
    this.muted = true;
    try {
      this.controls.update();
    } finally {
      this.muted = false;
    }
    this.changed();
  }

  /** The fit of a fixed view, with the camera's near and far planes set for it. */
  private fitNearFar(name: FixedView) {
    const box = this.frame ?? (this.model && !this.model.box.isEmpty() ? { min: this.model.box.min.toArray(), max: this.model.box.max.toArray() } : null);
    if (!box) return null;
    // The model fits the narrower side of its own canvas, and when coupled the smaller of both.
    const size = this.size ?? undefined;
    const joined = this.link && size ? (this.link.frame(size).box ?? undefined) : undefined;
    const fitted = fitCamera(box, VIEW_DIRECTIONS[name], VIEW_FOV, size, joined);
    if (!fitted) return null;
    this.camera.near = fitted.near;
    this.camera.far = fitted.far;
    this.camera.updateProjectionMatrix();
    return fitted;
  }

  private receive(view: CameraView): void {
    if (!this.model) {
      this.held = view;
      return;
    }
    this.stopAnimation();
    this.applying = true;
    try {
      this.place({ position: view.position, target: view.target, fov: fovForHeight(view, this.size?.[1] ?? 0) });
    } finally {
      this.applying = false;
    }
  }

  private resize(): void {
    const width = this.host.clientWidth;
    const height = this.host.clientHeight;
    if (!(width > 0 && height > 0)) return;
    const previous = this.size;
    this.size = [width, height];
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.link?.frame(this.size);
    if (this.link && this.model && previous && previous[1] !== height) {
      this.camera.fov = fovForHeight({ fov: this.camera.fov, height: previous[1] }, height);
    }
    this.camera.updateProjectionMatrix();
    this.render();
  }
}
