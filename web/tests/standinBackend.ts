// The backend client module, pointed at a stand-in of its own on a free port. Tests that talk
// to the backend replace the real module with it:
//   vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
// and reach the module, with the stand-in as its `standin`, through `standinBackend()`.
import { WebSocket } from 'ws';
import { makeBackendClient, type FeedTransport } from '../src/data/makeBackendClient';
import { startStandin, type Standin } from '../standin/server';

/** The mocked backend module as a test sees it: the app's module with the stand-in beside its client. */
export type StandinBackend = typeof import('../src/data/backendClient') & { standin: Standin };

/** The backend module of a test file that mocked it as above. */
export async function standinBackend(): Promise<StandinBackend> {
  return (await import('../src/data/backendClient')) as unknown as StandinBackend;
}

/** The program's own client, made by the program's factory, talking to a fresh stand-in. */
export async function standinBackendModule() {
  const standin = await startStandin();
  const backendClient = makeBackendClient(standin.url, standin.publishableKey, WebSocket as unknown as FeedTransport);
  return { backendClient, standin };
}
