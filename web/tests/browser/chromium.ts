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

export async function launchChromium(): Promise<Browser> {
  // Chromium's sandbox cannot start as root; it is turned off only then.
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // WebGL in software, so that the drawing and model viewers render without a GPU.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', ...(asRoot ? ['--no-sandbox'] : [])],
  });
}
