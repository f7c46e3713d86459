import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, it, vi } from 'vitest';
import App from './App.svelte';
import type { TarnShell } from './shell/shell-bridge';

afterEach(() => {
  delete window.__TARN_SHELL__;
  document.body.innerHTML = '';
});

async function render(): Promise<() => void> {
  const app = mount(App, { target: document.body });
  await vi.waitFor(() => {
    flushSync();
    expect(document.querySelector('[data-testid="app-version"]')).not.toBeNull();
  });
  return () => unmount(app);
}

it('shows the version from the demonstration backend and no start folder', async () => {
  const close = await render();
  expect(document.querySelector('[data-testid="app-version"]')?.textContent).toBe('0.2.0');
  expect(document.querySelector('[data-testid="start-folder"]')).toBeNull();
  close();
});

it('shows the version and start folder the shell reports', async () => {
  window.__TARN_SHELL__ = {
    invoke: async () => '9.9.9',
    startFolder: async () => '/home/u/repo',
  } as unknown as TarnShell;

  const close = await render();
  expect(document.querySelector('[data-testid="app-version"]')?.textContent).toBe('9.9.9');
  expect(document.querySelector('[data-testid="start-folder"]')?.textContent).toBe('/home/u/repo');
  close();
});
