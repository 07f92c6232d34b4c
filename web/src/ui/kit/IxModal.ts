import { defineCustomElement, IxModal as Element } from '@siemens/ix/components/ix-modal.js';
import type { IxModal as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxModal = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-modal',
  elementClass: Element,
  events: { onDialogClose: 'dialogClose', onDialogDismiss: 'dialogDismiss' },
  defineCustomElement,
});
