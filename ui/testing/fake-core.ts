import type { TarnShell } from '../shell/shell-bridge';

export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface FakeCore {
  calls: { cmd: string; args: Record<string, unknown> }[];
  handlers: Record<string, FakeHandler>;
  remove(): void;
}

/**
 * Installs a bridge whose commands are answered by `handlers` (a thrown value
 * becomes the rejection), for tests of the state classes without a core.
 */
export function installFakeCore(handlers: Record<string, FakeHandler>): FakeCore {
  const core: FakeCore = {
    calls: [],
    handlers,
    remove: () => delete window.__TARN_SHELL__,
  };
  const shell: Partial<TarnShell> = {
    invoke: async (cmd, args) => {
      core.calls.push({ cmd, args });
      const handler = core.handlers[cmd];
      if (!handler) throw `Unknown command: ${cmd}`;
      return handler(args);
    },
    confirm: async () => true,
    pickFolder: async () => null,
    setZoom: async () => {},
  };
  window.__TARN_SHELL__ = shell as TarnShell;
  return core;
}

/** A promise with its settle functions, to finish calls in a chosen order. */
export function deferred<T>(): { promise: Promise<T>; resolve: (v: T) => void; reject: (e: unknown) => void } {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
