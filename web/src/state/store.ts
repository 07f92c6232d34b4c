import { createStore } from 'jotai';

/** The page's one state store, also reachable from code outside React (timers, host events). */
export const appStore = createStore();
