import { showToast } from '@siemens/ix-react';
import { errorText } from './format';

/** The error toast of a failed action: a title and the error's text. */
export function showErrorToast(title: string, error: unknown): void {
  void showToast({ type: 'error', title, message: errorText(error) });
}

/** The success toast of an action that went through. */
export function showSuccessToast(message: string): void {
  void showToast({ type: 'success', message });
}
