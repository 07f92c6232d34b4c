import { createComponent, type Options } from '@stencil/react-output-target/runtime';
import React, { forwardRef } from 'react';
import { useTranslation } from 'react-i18next';

/** The kit's own texts of a component (its English defaults), each filled from a string-table key. */
export type KitTexts = Readonly<Record<string, string>>;

/**
 * One of the kit's components as its React binding makes it, typed as the binding types it.
 * The binding keeps every wrapper in one module, which would put every component the program
 * uses into the first screen's chunk; one module per component lets each page's chunk carry
 * the components it draws. The element is defined when its wrapper's module first runs.
 *
 * A component that shows texts of its own ("Select an option", "On") gets `texts`: each of
 * those props is filled in the interface's language unless the caller passes its own, so that
 * no use of it shows the kit's English.
 */
export function kitComponent<T>(options: Omit<Options<HTMLElement, Record<string, string>>, 'react'> & { defineCustomElement: () => void; texts?: KitTexts }): T {
  const { texts, ...rest } = options;
  const Component = createComponent({ ...rest, react: React });
  if (!texts) return Component as unknown as T;
  const Localised = forwardRef<HTMLElement, Record<string, unknown>>(function Localised(props, ref) {
    const { t } = useTranslation();
    const filled: Record<string, unknown> = {};
    for (const [prop, key] of Object.entries(texts)) filled[prop] = props[prop] ?? t(key as never);
    return React.createElement(Component as React.ElementType, { ...props, ...filled, ref });
  });
  Localised.displayName = options.tagName;
  return Localised as unknown as T;
}
