// How the builds cut their code into chunks (build.rolldownOptions.output.codeSplitting.groups).

// Large libraries in chunks of their own, each under Vite's 500 kB warning: three.js's core and its
// renderers apart, shared by the STEP and DXF viewers, and the DXF viewer's library (its hatch
// patterns apart) and its font reader out of the viewer's own chunk. A library is cut only where
// no two pieces import each other: a cycle between chunks runs a module before what it imports.
// Each is loaded by the same screens as before. With groups given, the bundler also keeps the
// modules that the first screen shares with later pages (React's renderer, the kit's runtime,
// i18next) in chunks of their own instead of one start chunk.
const LIBRARY_CHUNK = 400_000;
export const LIBRARY_CHUNKS = [
  { name: 'three', test: /node_modules[\\/]three[\\/]/, priority: 3, maxSize: LIBRARY_CHUNK },
  // The hatch patterns, which register themselves with the pattern module as they load, with it.
  { name: 'dxf-patterns', test: /node_modules[\\/]dxf-viewer[\\/]src[\\/](?:patterns[\\/]|Pattern\.js$)/, priority: 3 },
  { name: 'dxf-viewer', test: /node_modules[\\/]dxf-viewer[\\/]/, priority: 2 },
  { name: 'opentype', test: /node_modules[\\/]opentype\.js[\\/]/, priority: 2 },
  // The libraries a page starts with, React's apart, beside its entry: the application's entry
  // starts with none (it loads the rest as it goes); the test pages built with these settings
  // (the window tests' model and guard pages) start with them all.
  { name: 'react', test: /node_modules[\\/](?:react|react-dom|scheduler)[\\/]/, tags: ['$initial' as const], priority: 2 },
  { name: 'start', test: /node_modules[\\/]/, tags: ['$initial' as const], priority: 1 },
];
