// The end-to-end suite's crash evidence: only the kernel's reports of the window's own web process.
import { describe, expect, test } from 'vitest';
import { faultsOf } from '../e2e/webProcessCrashes';

describe('the kernel reports kept for a crash of the web process', () => {
  const ids = new Set([4100, 4123]);
  test.each([
    ['a worker thread of the web process', '[ 812.113] WebCore: Worker[4123]: segfault at 0 ip 00007f error 4 in libwebkit2gtk-4.1.so.0[7f+1]', true],
    ['the web process trapping', '[ 812.200] traps: WebKitWebProces[4100] trap invalid opcode ip:7f sp:7ffd error:0 in libc.so.6[7f+1]', true],
    ["another program's thread of the same name", '[ 700.001] llvmpipe-3[9876]: segfault at 10 ip 00007f error 6 in libgallium.so[7f+2]', false],
    ['a report that names no task', '[ 701.000] general protection fault, probably for non-canonical address 0xdead: 0000 [#1] SMP', false],
  ])('%s', (_name, line, kept) => {
    expect(faultsOf([line], ids)).toEqual(kept ? [line] : []);
  });
});
