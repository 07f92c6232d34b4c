// A page for the desktop's end-to-end test: it saves files into the Downloads folder through the
// real host and shows the outcome in its title, which the window's title follows.
import { saveDownload, WRITE_CHUNK_BYTES } from '../../src/ui/downloads';

const intoDownloads = { dir: null, ask: false };

async function run(): Promise<void> {
  const first = await saveDownload(new Blob(['first']), 'report.pdf', intoDownloads);
  const second = await saveDownload(new Blob(['second']), 'report.pdf', intoDownloads);
  // Larger than one chunk, under a name that needs cleaning.
  const large = await saveDownload(new Blob([new Uint8Array(WRITE_CHUNK_BYTES + 1024).fill(7)]), 'parts/a:model.step', intoDownloads);
  await saveDownload(new Blob([JSON.stringify({ first, second, large })]), 'saved.json', intoDownloads);
  document.title = 'saved';
}

run().catch((error: unknown) => {
  document.title = `failed: ${error instanceof Error ? error.message : String(error)}`;
});
