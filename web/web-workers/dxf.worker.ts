// The drawing viewer's worker: the library parses and prepares drawing after drawing here, inside
// the guard that refuses what no real drawing holds. Its text renderer reads OpenType, so the
// WOFF fonts it fetches are unwrapped on the way in.
import { DxfViewer } from 'dxf-viewer';
import { guardDrawingLibrary } from './dxfWorkerGuard';
import { woffAsOpenType } from './woffFetch';

self.fetch = woffAsOpenType(self.fetch.bind(self));
guardDrawingLibrary();
DxfViewer.SetupWorker();
