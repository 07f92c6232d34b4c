// The drawing viewer's worker: the library parses and prepares the drawing here. Its text
// renderer reads OpenType, so the WOFF fonts it fetches are unwrapped on the way in.
import { DxfViewer } from 'dxf-viewer';
import { woffAsOpenType } from './woffFetch';

self.fetch = woffAsOpenType(self.fetch.bind(self));
DxfViewer.SetupWorker();
