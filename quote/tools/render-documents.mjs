// Renders the quotation documents of engine fixtures to pictures, so that anyone can look at
// them: for every fixture, locale and document, the HTML, a full-page PNG as on screen and a
// PDF as printed (A4), under build/quote/documents/. Run by hand after the build:
//
//   node quote/tools/render-documents.mjs [FIXTURE.json ...] [--interactive]
//
// It drives Debian's Chromium headless over the DevTools protocol on a pipe, so it needs no
// package of its own.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const cli = path.join(root, 'build/quote/quote_cli');
const out = path.join(root, 'build/quote/documents');
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';

const args = process.argv.slice(2);
const interactive = args.includes('--interactive');
let fixtures = args.filter((a) => !a.startsWith('--'));
if (fixtures.length === 0) {
  const dir = path.join(root, 'quote/tests/fixtures');
  fixtures = fs.readdirSync(dir).filter((n) => n.endsWith('.json')).sort().map((n) => path.join(dir, n));
}
if (!fs.existsSync(cli)) {
  console.error(`render-documents: ${cli} is missing; run scripts/build-quote.sh first`);
  process.exit(1);
}

// A minimal DevTools client over --remote-debugging-pipe (NUL-separated JSON messages).
class Browser {
  constructor() {
    const flags = ['--headless', '--disable-gpu', '--hide-scrollbars', '--remote-debugging-pipe',
      '--no-first-run', '--user-data-dir=' + fs.mkdtempSync('/tmp/render-documents-')];
    if (process.getuid?.() === 0) flags.push('--no-sandbox');
    this.process = spawn(chromium, flags, { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    this.next = 1;
    this.waiting = new Map();
    this.events = [];
    let buffer = Buffer.alloc(0);
    this.process.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        const pending = this.waiting.get(message.id);
        if (pending) {
          this.waiting.delete(message.id);
          if (message.error) pending.reject(new Error(message.error.message));
          else pending.resolve(message.result);
        } else if (message.method) {
          for (const listener of this.events) listener(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId) {
    const id = this.next++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    this.process.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  once(method, sessionId) {
    return new Promise((resolve) => {
      const listener = (message) => {
        if (message.method === method && message.sessionId === sessionId) {
          this.events.splice(this.events.indexOf(listener), 1);
          resolve(message.params);
        }
      };
      this.events.push(listener);
    });
  }

  close() {
    this.send('Browser.close').catch(() => {});
    setTimeout(() => this.process.kill(), 2000).unref();
  }
}

async function render(browser, htmlFile, base) {
  const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
  const send = (method, params) => browser.send(method, params, sessionId);
  await send('Page.enable');
  await send('Emulation.setDeviceMetricsOverride', { width: 900, height: 1200, deviceScaleFactor: 1, mobile: false });
  const loaded = browser.once('Page.loadEventFired', sessionId);
  await send('Page.navigate', { url: pathToFileURL(htmlFile).href });
  await loaded;
  const { cssContentSize } = await send('Page.getLayoutMetrics');
  const height = Math.ceil(cssContentSize.height);
  await send('Emulation.setDeviceMetricsOverride', { width: 900, height, deviceScaleFactor: 1, mobile: false });
  const shot = await send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true });
  fs.writeFileSync(`${base}.png`, Buffer.from(shot.data, 'base64'));
  const pdf = await send('Page.printToPDF', { preferCSSPageSize: true, printBackground: true });
  fs.writeFileSync(`${base}.pdf`, Buffer.from(pdf.data, 'base64'));
  await browser.send('Target.closeTarget', { targetId });
}

fs.mkdirSync(out, { recursive: true });
const browser = new Browser();
let written = 0;
try {
  for (const fixture of fixtures) {
    const name = path.basename(fixture, '.json');
    for (const locale of ['zh-CN', 'en']) {
      const run = spawnSync(cli, ['preview', fixture, '--number', `QT-20250301-001`, '--date', '2025-03-01',
        '--locale', locale, ...(interactive ? ['--interactive'] : [])], { encoding: 'utf8', maxBuffer: 1 << 28 });
      if (run.status !== 0) throw new Error(`quote_cli failed on ${fixture}: ${run.stderr}`);
      const answer = JSON.parse(run.stdout);
      for (const [key, doc] of [['client_html', 'client'], ['internal_html', 'internal']]) {
        if (answer[key] === null) continue;  // an unreadable fixture has no documents
        const base = path.join(out, `${name}.${locale}.${doc}${interactive ? '.interactive' : ''}`);
        fs.writeFileSync(`${base}.html`, answer[key]);
        await render(browser, `${base}.html`, base);
        written++;
      }
    }
  }
} finally {
  browser.close();
}
console.log(`render-documents: ${written} documents in ${path.relative(process.cwd(), out) || out}`);
