import { randomBytes } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize } from 'node:path';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.wasm': 'application/wasm',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
};

export const DIST = join(import.meta.dirname, '../../dist');

/**
 * The host's content-security policy for a page. The host puts no nonce into style-src, which
 * allows 'unsafe-inline': a browser that sees one there refuses every style attribute.
 */
export function pagePolicy(): string {
  return [
    "base-uri 'self'",
    "connect-src 'self' blob: http://127.0.0.1:54421 ws://127.0.0.1:54421",
    "default-src 'self'",
    "font-src 'self' data:",
    "form-action 'none'",
    "frame-src 'none'",
    "img-src 'self' data: blob:",
    "object-src 'none'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "style-src 'self' 'unsafe-inline'",
    "worker-src 'self' blob:",
  ].join('; ');
}

/**
 * Serves the built web application (or another build folder) on loopback as the host serves it: unknown paths get
 * index.html, and a page gets a fresh style nonce and the content-security policy.
 */
export async function serveDist(dist: string = DIST): Promise<{ url: string; close: () => Promise<void> }> {
  if (!existsSync(join(dist, 'index.html'))) throw new Error(`${dist} has no index.html: run scripts/build-web.sh first`);
  const server: Server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    let file = join(dist, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dist) || !existsSync(file) || path.endsWith('/')) file = join(dist, 'index.html');
    const type = TYPES[extname(file)] ?? 'application/octet-stream';
    if (!file.endsWith('.html')) {
      // A worker runs under the policy its script arrives with (a page's own scripts ignore it):
      // scripts carry the page's policy here, so that workers are held to it as pages are.
      const policy = file.endsWith('.js') ? { 'Content-Security-Policy': pagePolicy() } : {};
      response.writeHead(200, { 'Content-Type': type, ...policy });
      response.end(readFileSync(file));
      return;
    }
    const page = readFileSync(file, 'utf8').replaceAll('__CORVANE_STYLE_NONCE__', randomBytes(16).toString('base64'));
    response.writeHead(200, { 'Content-Type': type, 'Content-Security-Policy': pagePolicy() });
    response.end(page);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
