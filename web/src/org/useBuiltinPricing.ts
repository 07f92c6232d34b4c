import { useEffect, useState } from 'react';
import { loadBuiltinPricing } from '../quote';

/**
 * The engine's built-in pricing once the engine has loaded (it loads only when `wanted`), or null
 * before then and when it can't load: only placeholders wait for it.
 */
export function useBuiltinPricing(wanted: boolean): Readonly<Record<string, unknown>> | null {
  const [pricing, setPricing] = useState<Readonly<Record<string, unknown>> | null>(null);
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    // An engine that can't load leaves the fields without placeholders; saving needs none.
    loadBuiltinPricing().then(
      (loaded) => live && setPricing(loaded as Record<string, unknown>),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [wanted]);
  return pricing;
}
