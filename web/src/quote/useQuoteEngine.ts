// The engine for a screen that prices: loaded once per mount, its failure final for the screen.
import { useEffect, useState } from 'react';
import { errorText } from '../ui/format';
import { loadQuoteEngine, type QuoteEngine } from './engine';

export type LoadedEngine = { value: QuoteEngine } | { error: string } | null;

export function useQuoteEngine(): LoadedEngine {
  const [engine, setEngine] = useState<LoadedEngine>(null);
  useEffect(() => {
    let live = true;
    loadQuoteEngine().then(
      (value) => live && setEngine({ value }),
      (error: unknown) => live && setEngine({ error: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, []);
  return engine;
}
