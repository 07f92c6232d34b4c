import { createComponent, type Options } from '@stencil/react-output-target/runtime';
import React from 'react';

/**
 * One of the kit's components as its React binding makes it, typed as the binding types it.
 * The binding keeps every wrapper in one module, which would put every component the program
 * uses into the first screen's chunk; one module per component lets each page's chunk carry
 * the components it draws. The element is defined when its wrapper's module first runs.
 */
export function kitComponent<T>(options: Omit<Options<HTMLElement, Record<string, string>>, 'react'> & { defineCustomElement: () => void }): T {
  return createComponent({ ...options, react: React }) as unknown as T;
}
