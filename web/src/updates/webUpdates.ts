import { invokeNative } from '../app/desktop';

/** Marks the running web bundle as good. */
export async function confirmWebUpdate(): Promise<void> {
  await invokeNative('web_update_confirm');
}
