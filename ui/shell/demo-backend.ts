const APP_VERSION = '0.2.0';

// Every simulated command waits a little so the interface shows its loading
// states the way it does against the real core.
const BASE_DELAY_MS = 90;

type Handler = (args: Record<string, unknown>) => unknown;

const handlers: Record<string, Handler> = {
  app_version: () => APP_VERSION,
};

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Answers a command from the in-page simulation used outside the shell. */
export async function demoInvoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  await wait(BASE_DELAY_MS);
  const handler = Object.hasOwn(handlers, cmd) ? handlers[cmd] : undefined;
  if (!handler) throw `Unknown command: ${cmd}`;
  return handler(args);
}
