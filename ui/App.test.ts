import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, it, vi } from 'vitest';
import App from './App.svelte';
import type { TarnShell } from './shell/shell-bridge';

afterEach(() => {
  delete window.__TARN_SHELL__;
  document.body.innerHTML = '';
  localStorage.clear();
});

it('shows the welcome screen with the version from the demonstration backend', async () => {
  const app = mount(App, { target: document.body });
  await vi.waitFor(() => {
    flushSync();
    expect(document.querySelector('[data-testid="app-version"]')?.textContent).toBe('0.2.0');
  });
  expect(document.body.textContent).toContain('Browser preview — showing a demo repository');
  unmount(app);
});

it('opens the start folder the shell reports as a tab', async () => {
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown>) => {
    if (cmd === 'app_version') return '9.9.9';
    if (cmd === 'open_repo') return { path: args.path, name: 'repo', head: 'main' };
    if (cmd === 'repo_operation' || cmd === 'chats_load') return null;
    return [];
  });
  window.__TARN_SHELL__ = {
    invoke,
    startFolder: async () => '/home/u/repo',
    setZoom: async () => {},
  } as unknown as TarnShell;

  const app = mount(App, { target: document.body });
  await vi.waitFor(() => {
    flushSync();
    expect(document.querySelector('[data-testid="tab"]')?.getAttribute('title')).toBe('/home/u/repo');
  });
  expect(invoke).toHaveBeenCalledWith('open_repo', { path: '/home/u/repo' });
  expect(document.querySelector('[data-testid="toolbar"]')).not.toBeNull();
  unmount(app);
});
