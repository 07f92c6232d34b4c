// WebGL renderers are few per page and slow to make: a model view takes one from the pool and
// gives it back, shrunk to 1 × 1, when it goes.
import { WebGLRenderer } from 'three';

const pool: WebGLRenderer[] = [];

/** A renderer whose context still lives, or a new antialiased one with a transparent background. */
export function takeRenderer(): WebGLRenderer {
  for (let renderer = pool.pop(); renderer; renderer = pool.pop()) {
    if (!renderer.getContext().isContextLost()) return renderer;
    renderer.dispose();
  }
  const renderer = new WebGLRenderer({ antialias: true, alpha: true });
  renderer.setClearColor(0x000000, 0);
  return renderer;
}

export function releaseRenderer(renderer: WebGLRenderer): void {
  renderer.domElement.remove();
  renderer.renderLists.dispose();
  renderer.setPixelRatio(1);
  renderer.setSize(1, 1, false);
  pool.push(renderer);
}
