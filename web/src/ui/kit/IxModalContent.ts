import { defineCustomElement, IxModalContent as Element } from '@siemens/ix/components/ix-modal-content.js';
import type { IxModalContent as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxModalContent = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-modal-content',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
