import { createStore } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { queryClient } from '../data/queryClient';

/**
 * The page's one state store, also reachable from code outside React (timers, host events).
 * Its query atoms use the app's one cache, never a second one.
 */
export const appStore = createStore();
appStore.set(queryClientAtom, queryClient);
