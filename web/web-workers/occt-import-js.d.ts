// The module factory that occt-import-js's Emscripten glue exports.
declare module 'occt-import-js' {
  const occtimportjs: (moduleArg?: Record<string, unknown>) => Promise<unknown>;
  export default occtimportjs;
}
