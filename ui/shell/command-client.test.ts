import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './command-client';
import type { TarnShell } from './shell-bridge';

function fakeShell(invokeImpl: TarnShell['invoke']): TarnShell {
  return { invoke: vi.fn(invokeImpl) } as unknown as TarnShell;
}

afterEach(() => {
  delete window.__TARN_SHELL__;
});

describe('invoke inside the shell', () => {
  it('passes the command and its arguments to the bridge and resolves with its value', async () => {
    const shell = fakeShell(async () => ({ path: '/repo' }));
    window.__TARN_SHELL__ = shell;

    await expect(invoke('open_repo', { path: '/repo' })).resolves.toEqual({ path: '/repo' });
    await invoke('app_version');

    expect(shell.invoke).toHaveBeenNthCalledWith(1, 'open_repo', { path: '/repo' });
    expect(shell.invoke).toHaveBeenNthCalledWith(2, 'app_version', {});
  });

  it.each([
    ['a string', 'fatal: not a git repository'],
    ['a failure record', { kind: 'auth', message: 'Authentication failed', host: 'example.com' }],
  ])('rejects with %s unchanged', async (_name, error) => {
    window.__TARN_SHELL__ = fakeShell(() => Promise.reject(error));
    await expect(invoke('push', { path: '/repo' })).rejects.toBe(error);
  });

  it('never consults the demonstration backend', async () => {
    window.__TARN_SHELL__ = fakeShell(async () => 'from the core');
    await expect(invoke('no_such_command')).resolves.toBe('from the core');
  });
});

describe('invoke outside the shell', () => {
  it('answers app_version from the demonstration backend', async () => {
    await expect(invoke<string>('app_version')).resolves.toBe('0.2.0');
  });

  it('rejects an unsimulated command with a plain string', async () => {
    await expect(invoke('no_such_command', { x: 1 })).rejects.toBe('Unknown command: no_such_command');
    await expect(invoke('toString')).rejects.toBe('Unknown command: toString');
  });
});
