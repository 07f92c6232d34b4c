// A page holding only the archive reading of the application, for the browser test.
import { extractArchiveEntry, listArchive } from '../../../src/data/archives';

Object.assign(window, { corvaneArchives: { listArchive, extractArchiveEntry } });
document.body.dataset.ready = 'true';
