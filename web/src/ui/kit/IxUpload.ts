import { defineCustomElement, IxUpload as Element } from '@siemens/ix/components/ix-upload.js';
import type { IxUpload as Binding } from '@siemens/ix-react';
import { kitComponent } from './kitComponent';

export const IxUpload = /*@__PURE__*/ kitComponent<typeof Binding>({
  tagName: 'ix-upload',
  elementClass: Element,
  events: { onFilesChanged: 'filesChanged' },
  defineCustomElement,
  texts: { i18nUploadDisabled: 'kit.uploadDisabled', uploadFailedText: 'kit.uploadFailed', uploadSuccessText: 'kit.uploadSucceeded' },
});
