import { defineCustomElement, IxModalFooter as Element } from '@siemens/ix/components/ix-modal-footer.js';
import type { IxModalFooter as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxModalFooter = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-modal-footer',
  elementClass: Element,
  events: {},
  defineCustomElement,
});
