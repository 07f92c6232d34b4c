// The drawing viewer's worker: the library parses and prepares the drawing here, inside the guard
// that refuses what no real drawing holds. Its text renderer reads OpenType, so the WOFF fonts it
// fetches are unwrapped on the way in.
import { DxfViewer } from 'dxf-viewer';
import { checkedDrawingFetch, guardDrawingLibrary } from './dxfWorkerGuard';
import { woffAsOpenType } from './woffFetch';

self.fetch = checkedDrawingFetch(woffAsOpenType(self.fetch.bind(self)));
guardDrawingLibrary();
DxfViewer.SetupWorker();
