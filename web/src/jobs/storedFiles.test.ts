// Listing whole folders of the artifacts bucket through the stand-in.
import { beforeAll, expect, it, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { listStoredFiles, listStoredFilesUnder } = await import('./storedFiles');

let jobId: string;
beforeAll(async () => {
  const owner = await signInUser(backend);
  jobId = String(seedJob(standin, owner).id);
});

it('lists a folder of more than 1,000 entries at any depth, each sub-folder where it is met', async () => {
  const folder = `${jobId}/output`;
  const files = Array.from({ length: 1000 }, (_, i) => `${folder}/f${String(i).padStart(4, '0')}.txt`);
  const nested = [`${folder}/e/a.txt`, `${folder}/e/deep/b.txt`];
  for (const path of [...files, ...nested, `${folder}/z.txt`]) standin.storage.put('job-artifacts', path, 'x');
  const before = standin.calls('storage').length;
  const paths = await listStoredFiles(folder);
  // The first page holds "e" and f0000 … f0998; the second f0999 and z.txt.
  expect(paths).toEqual([...nested, ...files, `${folder}/z.txt`]);
  const lists = standin.calls('storage').slice(before).map((e) => e.body as { prefix: string; offset: number });
  expect(lists.map((list) => [list.prefix, list.offset])).toEqual([
    [folder, 0],
    [`${folder}/e`, 0],
    [`${folder}/e/deep`, 0],
    [folder, 1000],
  ]);
  expect(await listStoredFilesUnder([`${jobId}/none`, `${folder}/e`])).toEqual(nested);
  expect(standin.misuses).toEqual([]);
});
