import { defineCustomElement, IxDropdown as Element } from '@siemens/ix/components/ix-dropdown.js';
import type { IxDropdown as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxDropdown = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-dropdown',
  elementClass: Element,
  events: { onShowChange: 'showChange', onShowChanged: 'showChanged' },
  defineCustomElement,
});
