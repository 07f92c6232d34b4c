import { execFileSync } from 'node:child_process';
import { chromium, type Browser } from 'playwright-core';

// The browser is Debian's chromium, found on PATH; playwright-core never downloads one.
export function chromiumPath(): string {
  const found = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], {
    encoding: 'utf8',
  }).trim();
  if (!found) throw new Error('chromium was not found on PATH');
  return found;
}

/** WebGL without a graphics card: drawn by SwiftShader, which Debian's chromium asks to be allowed. */
export const WEBGL_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

export async function launchChromium({ webgl = false }: { webgl?: boolean } = {}): Promise<Browser> {
  // Chromium's sandbox cannot start as root; it is turned off only then.
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [...(asRoot ? ['--no-sandbox'] : []), ...(webgl ? WEBGL_ARGS : [])],
  });
}
