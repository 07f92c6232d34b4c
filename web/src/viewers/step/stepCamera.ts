// The model viewer's camera arithmetic: fitting a box into view from a direction, keeping the
// apparent size across canvases of other heights, and the turn between two views.

export type Vec3 = readonly [number, number, number];

/** The 3-D view two coupled model viewers exchange; `height` is the sender's canvas height in pixels. */
export interface CameraView {
  position: Vec3;
  target: Vec3;
  /** Vertical field of view, degrees. */
  fov: number;
  height: number;
}

export interface Box3Like {
  min: Vec3;
  max: Vec3;
}

export interface CameraPose {
  position: Vec3;
  target: Vec3;
  fov: number;
}

/** The fixed views, as the direction from the model to the camera (up is +Z). */
export const VIEW_DIRECTIONS = {
  iso: [1, -1, 0.8],
  front: [0, -1, 0],
  // Not exactly along the up axis, where the orbit controls could not tell which way is up.
  top: [0, -0.0001, 1],
  right: [1, 0, 0],
} as const satisfies Record<string, Vec3>;

export type FixedView = keyof typeof VIEW_DIRECTIONS;

export const VIEW_FOV = 35;

const RAD = Math.PI / 180;
const add = (a: Vec3, b: Vec3): Vec3 => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const sub = (a: Vec3, b: Vec3): Vec3 => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const scale = (a: Vec3, k: number): Vec3 => [a[0] * k, a[1] * k, a[2] * k];
const dot = (a: Vec3, b: Vec3) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const length = (a: Vec3) => Math.hypot(a[0], a[1], a[2]);
const lerp = (a: number, b: number, t: number) => a + (b - a) * t;

const validCanvas = (canvas?: readonly [number, number]): canvas is readonly [number, number] => !!canvas && canvas[0] > 0 && canvas[1] > 0;

/**
 * Where the camera goes to show the whole box from `direction`; none for an empty box. With a
 * canvas, the box fits its narrower side, and with a joined canvas (two coupled views) the
 * smaller of both, so that both views show it at one size.
 */
export function fitCamera(
  box: Box3Like,
  direction: Vec3,
  fov: number,
  canvas?: readonly [number, number],
  joined?: readonly [number, number],
): { position: Vec3; target: Vec3; near: number; far: number } | null {
  if (box.min.some((min, axis) => min > box.max[axis]!)) return null;
  const centre = scale(add(box.min, box.max), 0.5);
  const radius = length(sub(box.max, box.min)) / 2 || 1;
  let half = (fov / 2) * RAD;
  if (validCanvas(canvas)) {
    const sides = validCanvas(joined) ? [...canvas, ...joined] : [...canvas];
    half = Math.atan((Math.tan(half) * Math.min(...sides)) / canvas[1]);
  }
  const distance = (radius / Math.sin(half)) * 1.1;
  const unit = scale(direction, 1 / (length(direction) || 1));
  return { position: add(centre, scale(unit, distance)), target: centre, near: distance / 1000, far: distance * 100 };
}

/** The field of view that shows a view taken on a canvas of another height at the same apparent size. */
export function fovForHeight(view: Pick<CameraView, 'fov' | 'height'>, height: number): number {
  if (!(view.height > 0 && height > 0)) return view.fov;
  const fov = (2 * Math.atan((Math.tan((view.fov / 2) * RAD) * height) / view.height)) / RAD;
  return Math.min(150, Math.max(1, fov));
}

/** Turns `a` about an axis at right angles to it by `angle`. */
function turnAbout(a: Vec3, axis: Vec3, angle: number): Vec3 {
  const k = scale(axis, 1 / length(axis));
  const cross: Vec3 = [k[1] * a[2] - k[2] * a[1], k[2] * a[0] - k[0] * a[2], k[0] * a[1] - k[1] * a[0]];
  return add(scale(a, Math.cos(angle)), scale(cross, Math.sin(angle)));
}

/** The spherical blend of two unit directions. */
function slerp(a: Vec3, b: Vec3, t: number): Vec3 {
  const angle = Math.acos(Math.min(1, Math.max(-1, dot(a, b))));
  if (angle < 1e-12) return a;
  const sine = Math.sin(angle);
  if (sine < 1e-9) {
    // Opposite directions: any axis at right angles to the start will do.
    const axis: Vec3 = Math.abs(a[0]) > Math.abs(a[2]) ? [-a[1], a[0], 0] : [0, -a[2], a[1]];
    return turnAbout(a, axis, angle * t);
  }
  return add(scale(a, Math.sin((1 - t) * angle) / sine), scale(b, Math.sin(t * angle) / sine));
}

/**
 * The pose at `t` (0 … 1) of the move between two poses: the target slides, the direction turns
 * on the sphere, and the apparent size changes evenly even when the field of view changes too.
 */
export function interpolateCamera(from: CameraPose, to: CameraPose, t: number): CameraPose {
  const startOffset = sub(from.position, from.target);
  const endOffset = sub(to.position, to.target);
  const l1 = length(endOffset);
  const endDirection: Vec3 = l1 > 0 ? scale(endOffset, 1 / l1) : [0, 0, 1];
  let l0 = length(startOffset);
  let startDirection: Vec3;
  if (l0 > 0) startDirection = scale(startOffset, 1 / l0);
  else {
    startDirection = endDirection;
    l0 = l1;
  }
  const fov = lerp(from.fov, to.fov, t);
  const tanHalf = (degrees: number) => Math.tan((degrees / 2) * RAD);
  const size0 = l0 * tanHalf(from.fov);
  const distance = (size0 + (l1 * tanHalf(to.fov) - size0) * t) / tanHalf(fov);
  const target: Vec3 = [lerp(from.target[0], to.target[0], t), lerp(from.target[1], to.target[1], t), lerp(from.target[2], to.target[2], t)];
  return { position: add(target, scale(slerp(startDirection, endDirection, t), distance)), target, fov };
}

/** The view animation's easing: slow, fast, slow. */
export function easeInOutCubic(t: number): number {
  return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) ** 3 / 2;
}
