import { woffToSfnt } from '../src/viewers/dxf/woffToSfnt';

type Fetch = typeof globalThis.fetch;

const WOFF_ADDRESS = /\.woff(\?.*)?$/;

/** The address a `fetch` call asks for. */
const addressOf = (input: Parameters<Fetch>[0]) =>
  typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;

/** `fetch` that hands WOFF fonts over as the OpenType fonts they wrap; other answers pass as they are. */
export function woffAsOpenType(fetch: Fetch): Fetch {
  return async (input, init) => {
    const response = await fetch(input, init);
    if (!response.ok || !WOFF_ADDRESS.test(addressOf(input))) return response;
    const font = woffToSfnt(new Uint8Array(await response.arrayBuffer()));
    return new Response(font as Uint8Array<ArrayBuffer>, {
      status: response.status,
      statusText: response.statusText,
      headers: { 'Content-Type': 'font/otf' },
    });
  };
}
