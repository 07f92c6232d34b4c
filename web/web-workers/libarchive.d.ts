// The module factory that libarchive.js's Emscripten glue exports.
declare module 'libarchive.js/src/webworker/wasm-gen/libarchive.js' {
  const libarchive: (moduleArg?: Record<string, unknown>) => Promise<unknown>;
  export default libarchive;
}
