import { showToast } from './kit';
import { failureText } from './format';

export type ToastType = 'success' | 'info' | 'warning' | 'error';

/** A toast of the kit: a type, a title and an optional message. */
export function showNoticeToast(type: ToastType, title: string, message?: string): void {
  void showToast({ type, title, message });
}

/** The error toast of a failed action: a title and the error's text (`failureText`). */
export function showErrorToast(title: string, error: unknown): void {
  showNoticeToast('error', title, failureText(error));
}

/** The success toast of an action that went through. */
export function showSuccessToast(message: string): void {
  void showToast({ type: 'success', message });
}
