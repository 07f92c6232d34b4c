import { invokeHost } from '../app/desktop';

/** Marks the running web bundle as good. */
export async function confirmWebUpdate(): Promise<void> {
  await invokeHost('web_update_confirm');
}
