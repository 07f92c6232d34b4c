import type { Plugin } from 'vite';

// occt-import-js's Emscripten glue makes its embind call wrappers (C++ functions called from
// script, script methods called from C++) by compiling generated source text with the Function
// constructor. The host's policy allows compiling WebAssembly but no eval of any kind (a worker
// runs under its page's policy), so the module would fail while it starts. The build swaps both
// statements for closures that do the same work, as Emscripten's own eval-free build does.
const REPLACEMENTS: readonly (readonly [generated: string, closure: string])[] = [
  // A C++ function called from script: wire the arguments, call, run the destructors, unwire.
  [
    'let[args,invokerFnBody]=createJsInvoker(argTypes,isClassMethodFunc,returns,isAsync);args.push(invokerFnBody);' +
      'var invokerFn=newFunc(Function,args)(...closureArgs);',
    'var invokerFn=function(...args){' +
      'var destructors=needsDestructorStack?[]:null;var wired=[cppTargetFunc];var thisWired;' +
      'if(isClassMethodFunc){thisWired=argTypes[1].toWireType(destructors,this);wired.push(thisWired)}' +
      'var argsWired=[];for(var i=0;i<argCount-2;++i){argsWired.push(argTypes[i+2].toWireType(destructors,args[i]))}' +
      'var rv=cppInvokerFunc(...wired,...argsWired);' +
      'if(needsDestructorStack){runDestructors(destructors)}else{for(var i=isClassMethodFunc?1:2;i<argTypes.length;++i){' +
      'if(argTypes[i].destructorFunction!==null){argTypes[i].destructorFunction(i===1?thisWired:argsWired[i-2])}}}' +
      'if(returns){return argTypes[0].fromWireType(rv)}};',
  ],
  // A script function or constructor called from C++: read the arguments, call, hand back.
  [
    'params.push(functionBody);var invokerFunction=newFunc(Function,params)(...args);',
    'var invokerFunction=function(obj,func,destructorsRef,args){' +
      'var argN=[];var offset=0;for(var i=0;i<argCount;++i){argN.push(types[i].readValueFromPointer(args+offset));offset+=types[i].argPackAdvance}' +
      'var rv=kind===1?reflectConstruct(func,argN):func.apply(obj,argN);' +
      'if(!retType.isVoid){return emval_returnValue(retType,destructorsRef,rv)}};',
  ],
];

// Compiling source text at run time, in any of the forms the glue could use.
const EVALUATES = /(?<![\w$.])(?:eval\s*\(|(?:new\s+)?Function\s*\(|newFunc\s*\(\s*Function\b)/;

/** The glue with its call wrappers made without eval; throws when the glue is not the one expected. */
export function patchOcctGlue(glue: string): string {
  let patched = glue;
  for (const [generated, closure] of REPLACEMENTS) {
    const at = patched.indexOf(generated);
    if (at < 0 || patched.indexOf(generated, at + 1) >= 0) {
      throw new Error("occt-import-js's glue is not the one expected: check the new version under the policy");
    }
    patched = patched.replace(generated, () => closure);
  }
  if (EVALUATES.test(patched)) throw new Error("occt-import-js's glue still compiles source text at run time");
  return patched;
}

export const OCCT_GLUE = /[\\/]occt-import-js[\\/]dist[\\/]occt-import-js\.js$/;

export function occtGlue(): Plugin {
  return {
    name: 'corvane-occt-glue',
    enforce: 'pre',
    transform(code, id) {
      if (!OCCT_GLUE.test(id.replace(/\?.*$/, ''))) return null;
      return { code: patchOcctGlue(code), map: null };
    },
  };
}
