import { demoInvoke } from '../demo/demo-backend';
import { currentShell } from './shell-bridge';

/**
 * Runs a core command. Inside the shell the call goes over its bridge;
 * otherwise the demonstration backend answers. A rejection carries the
 * error value unchanged: a string, or an object with `kind` and `message`.
 */
export function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const payload = args ?? {};
  // Looked up per call: in browser mode the bridge is installed after this
  // module has loaded.
  const shell = currentShell();
  const result = shell ? shell.invoke(cmd, payload) : demoInvoke(cmd, payload);
  return result as Promise<T>;
}
