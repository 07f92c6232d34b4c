import { defineCustomElement, IxModalHeader as Element } from '@siemens/ix/components/ix-modal-header.js';
import type { IxModalHeader as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxModalHeader = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-modal-header',
  elementClass: Element,
  events: { onCloseClick: 'closeClick' },
  defineCustomElement,
});
