import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import { queryKeys } from '../data/queryKeys';
import type { JobArtifact } from '../data/records';
import { translator } from '../i18n/translator';
import type { ArchiveEntry } from '../data/archives';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));
// Each download waits for its test to let it finish.
const fetches = new Map<string, { resolve: (bytes: Uint8Array) => void; reject: (error: Error) => void }>();
vi.mock('../data/storedBytes', async (original) => ({
  ...(await original<object>()),
  downloadStoredBytes: (path: string) => new Promise((resolve, reject) => fetches.set(path, { resolve, reject })),
}));
const saveDownload = vi.fn(async (_blob: Blob, name: string): Promise<string | null> => `/home/user/Downloads/${name}`);
vi.mock('../ui/downloads', async (original) => ({ ...(await original<object>()), saveDownload: (blob: Blob, name: string) => saveDownload(blob, name) }));

// Reading an archive that was not seeded fails the way an encrypted one does.
vi.mock('../data/archives', async (original) => {
  const archives = await original<typeof import('../data/archives')>();
  return { ...archives, listArchive: async () => Promise.reject(new archives.ArchiveError('encrypted')) };
});

const { ArtifactList } = await import('./ArtifactList');
const { ArchiveBrowser } = await import('./ArchiveBrowser');

function artifact(id: string, name: string, fields: Partial<JobArtifact> = {}): JobArtifact {
  return {
    id,
    job_id: 'job-1',
    kind: 'output',
    name,
    storage_path: `job-1/output/${name}`,
    mime_type: null,
    size_bytes: 2048,
    created_at: '2025-03-01T08:00:00Z',
    ...fields,
  } as JobArtifact;
}

const buttonIds = () => [...document.querySelectorAll('ix-button')].map((button) => button.id);

beforeEach(async () => {
  await translator.changeLanguage('en');
  showToast.mockClear();
  saveDownload.mockClear();
  fetches.clear();
});

describe('ArtifactList', () => {
  const files = [artifact('a1', 'parts.ZIP'), artifact('a2', 'report.PDF'), artifact('a3', 'Flat.dxf')];

  test('buttons follow the names: archives browse, viewable files view, every file downloads', () => {
    const notes = new Map([['a3', 'Flat pattern of part 3']]);
    render(<ArtifactList artifacts={files} notes={notes} emptyText="None" onView={() => {}} onBrowse={() => {}} />, { wrapper: storeWrapper().wrapper });
    expect(buttonIds()).toEqual(['browse-a1', 'download-a1', 'download-a2', 'view-a3', 'download-a3']);
    expect(document.getElementById('view-a3')!.getAttribute('aria-label')).toBe('View Flat.dxf');
    expect(document.getElementById('browse-a1')!.getAttribute('aria-label')).toBe('Open bundle parts.ZIP');
    expect(screen.getByText('Flat pattern of part 3').title).toBe('Flat pattern of part 3');
    expect(screen.getByText('report.PDF').closest<HTMLElement>('.rk-artifact__name')!.title).toBe('report.PDF');
  });

  test('without callbacks only downloads are offered; no files shows the empty text', () => {
    const { rerender } = render(<ArtifactList artifacts={files} emptyText="None" />, { wrapper: storeWrapper().wrapper });
    expect(buttonIds()).toEqual(['download-a1', 'download-a2', 'download-a3']);
    rerender(<ArtifactList artifacts={[]} emptyText="No outputs yet" />);
    expect(screen.getByText('No outputs yet').tagName).toBe('P');
  });

  test('the latest of two downloads shows the spinner; a save is announced, a cancelled one is not, an error is shown', async () => {
    render(<ArtifactList artifacts={files} emptyText="None" />, { wrapper: storeWrapper().wrapper });
    fireEvent.click(document.getElementById('download-a1')!);
    await waitFor(() => expect(document.getElementById('download-a1')).toBeNull());
    fireEvent.click(document.getElementById('download-a2')!);
    await waitFor(() => expect(document.getElementById('download-a2')).toBeNull());
    expect(document.getElementById('download-a1')).toBeTruthy();
    expect(document.querySelectorAll('ix-spinner')).toHaveLength(1);

    await act(async () => fetches.get('job-1/output/parts.ZIP')!.resolve(new Uint8Array([1])));
    expect(saveDownload).toHaveBeenCalledWith(expect.any(Blob), 'parts.ZIP');
    expect(document.getElementById('download-a2')).toBeNull();
    saveDownload.mockResolvedValueOnce(null);
    await act(async () => fetches.get('job-1/output/report.PDF')!.resolve(new Uint8Array([2])));
    await waitFor(() => expect(document.getElementById('download-a2')).toBeTruthy());
    expect(showToast.mock.calls.map(([toast]) => [toast.type, toast.message])).toEqual([['success', 'Saved to /home/user/Downloads/parts.ZIP']]);

    fireEvent.click(document.getElementById('download-a3')!);
    await waitFor(() => expect(fetches.has('job-1/output/Flat.dxf')).toBe(true));
    await act(async () => fetches.get('job-1/output/Flat.dxf')!.reject(new Error('Object not found')));
    await waitFor(() => expect(document.getElementById('download-a3')).toBeTruthy());
    expect(showToast).toHaveBeenLastCalledWith({ type: 'error', title: 'Something went wrong', message: 'Object not found' });
  });
});

test('a stored file name is shown isolated from the text around it, its override written out', () => {
  render(<ArtifactList artifacts={[artifact('r1', 'report\u202Efdp.exe')]} emptyText="None" onView={() => undefined} />, { wrapper: storeWrapper().wrapper });
  const name = document.querySelector<HTMLElement>('.rk-artifact__name')!;
  expect([name.querySelector('bdi')!.textContent, name.title]).toEqual(['report‹U+202E›fdp.exe', 'report‹U+202E›fdp.exe']);
});

describe('ArchiveBrowser', () => {
  const bundle = artifact('b1', 'bundle.zip');

  function browse(entries: ArchiveEntry[] | 'unreadable') {
    const { queryClient, wrapper } = storeWrapper();
    queryClient.setQueryData(queryKeys.artifactBytes(bundle.storage_path), new Uint8Array([0x50, 0x4b]));
    if (entries !== 'unreadable') queryClient.setQueryData(queryKeys.archiveEntries(bundle.storage_path), entries);
    const onView = vi.fn();
    render(<ArchiveBrowser artifact={bundle} id="arc" onView={onView} />, { wrapper });
    return onView;
  }
  const rowOf = (name: string) => screen.getByText(name).closest('li')!;

  test('counts every entry, views only the viewable ones small enough, and names the folder part', () => {
    const onView = browse([
      { index: 0, path: 'a/b/c.dxf', size: 1200 },
      { index: 1, path: 'model.step', size: 300_000_000 },
      { index: 2, path: 'notes.txt', size: 20 },
      { index: 3, path: 'manual.pdf', size: 20 },
    ]);
    expect(screen.getByText('4 file(s), 3 viewable')).toBeTruthy();
    expect(buttonIds()).toEqual(['arc-view-0', 'arc-view-2']);
    expect(document.getElementById('arc-view-0')!.getAttribute('aria-label')).toBe('View a/b/c.dxf');
    expect(screen.getByText('c.dxf').closest<HTMLElement>('.rk-artifact__name')!.title).toBe('a/b/c.dxf');
    expect(rowOf('c.dxf').querySelector('.rk-artifact__meta')!.textContent).toBe('a/b · 1.2 KB');
    expect(rowOf('notes.txt').querySelector('.rk-artifact__meta')!.textContent).toBe('20 B');
    fireEvent.click(document.getElementById('arc-view-0')!);
    expect(onView).toHaveBeenCalledWith({ index: 0, path: 'a/b/c.dxf', size: 1200 }, 0);
  });

  test('a name with a right-to-left override is isolated and shows the override, so that it reorders nothing', () => {
    browse([{ index: 0, path: 'cut\u202Efdp.exe/flat\u202Egpj.dxf', size: 20 }]);
    const meta = document.querySelector('.rk-artifact__meta')!;
    expect([...meta.querySelectorAll('bdi')].map((bdi) => bdi.textContent)).toEqual(['cut‹U+202E›fdp.exe']);
    expect(meta.textContent).toBe('cut‹U+202E›fdp.exe · 20 B');
    expect(document.querySelector('.rk-artifact__name > bdi')!.textContent).toBe('flat‹U+202E›gpj.dxf');
    expect(document.getElementById('arc-view-0')!.getAttribute('aria-label')).toBe('View cut‹U+202E›fdp.exe/flat‹U+202E›gpj.dxf');
  });

  test('an entry whose size cannot be read says why in place of its size, and has no view button', () => {
    browse([
      { index: 0, path: 'docs/huge.html', size: null },
      { index: 1, path: 'small.html', size: 12 },
    ]);
    expect(screen.getByText('2 file(s), 2 viewable')).toBeTruthy();
    expect(buttonIds()).toEqual(['arc-view-1']);
    expect(rowOf('huge.html').querySelector('.rk-artifact__meta')!.textContent).toBe("docs · the file's size cannot be read from the bundle; download the bundle to open it");
  });

  test('entries of one name, as archives may hold, each keep a row of their own', () => {
    const reported = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    browse([
      { index: 0, path: 'a/plate.dxf', size: 20 },
      { index: 1, path: 'a/plate.dxf', size: 30 },
    ]);
    expect([...document.querySelectorAll('#arc .rk-artifact__meta')].map((meta) => meta.textContent)).toEqual(['a · 20 B', 'a · 30 B']);
    expect(buttonIds()).toEqual(['arc-view-0', 'arc-view-1']);
    // React reports a repeated key, under which it may drop or mix up rows on the next change.
    expect(reported).not.toHaveBeenCalled();
    reported.mockRestore();
  });

  test('an empty bundle says so; a refused one shows the archive error as a lasting alarm after the reading state', async () => {
    browse([]);
    expect(screen.getByText('The bundle has no files.')).toBeTruthy();
    cleanup();
    browse('unreadable');
    expect(document.getElementById('arc')!.textContent).toBe('Reading the bundle…');
    await waitFor(() => expect(document.getElementById('arc')!.tagName).toBe('IX-MESSAGE-BAR'));
    const bar = document.getElementById('arc')!;
    expect((bar as HTMLElement & { type: string; persistent: boolean }).type).toBe('alarm');
    expect((bar as HTMLElement & { persistent: boolean }).persistent).toBe(true);
    expect(bar.textContent).toBe('This bundle cannot be opened: the bundle is encrypted');
  });
});
