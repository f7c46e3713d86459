import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AppState } from './app-state.svelte';
import { installFakeCore, type FakeCore } from '../testing/fake-core';
import { beginOpening, firstCallsSent } from './startup.svelte';
import { STORED_KEYS } from './stored';
import type { TarnShell } from './shell-bridge';

let core: FakeCore;
let startFolderAsked: number;

beforeEach(() => {
  localStorage.clear();
  startFolderAsked = 0;
  core = installFakeCore({
    open_repo: ({ path }) => ({ path, name: String(path).split('/').pop(), head: 'main' }),
    get_log: () => [],
    get_branches: () => [],
    get_status: () => [],
    repo_operation: () => null,
    chats_load: () => null,
  });
  (window.__TARN_SHELL__ as TarnShell).startFolder = async () => {
    startFolderAsked++;
    return '/work/started';
  };
});

afterEach(() => core.remove());

describe('beginOpening', () => {
  it('asks for the start folder and the restored tabs before it returns, then opens the start folder after them', async () => {
    localStorage.setItem(STORED_KEYS.tabs, JSON.stringify({ paths: ['/work/kept'], groups: [null], active: 0 }));
    const app = new AppState();
    const opening = beginOpening(app);
    // Nothing has been awaited yet: the first calls are already on their way.
    expect(startFolderAsked).toBe(1);
    expect(core.calls.map((c) => c.cmd)).toContain('open_repo');
    expect(core.calls.find((c) => c.cmd === 'open_repo')?.args).toEqual({ path: '/work/kept' });
    // A second caller (the mounted interface) waits for the same opening.
    expect(beginOpening(app)).toBe(opening);
    await opening;
    expect(app.tabs.map((t) => t.repo?.path)).toEqual(['/work/kept', '/work/started']);
  });

  it('lets the interface mount once the start folder is being read', async () => {
    const app = new AppState();
    const opening = beginOpening(app);
    await firstCallsSent(10_000);
    const sent = core.calls.map((c) => c.cmd);
    expect(sent).toContain('get_log');
    expect(core.calls.find((c) => c.cmd === 'open_repo')?.args).toEqual({ path: '/work/started' });
    await opening;
    expect(app.tabs.map((t) => t.repo?.path)).toEqual(['/work/started']);
  });
});
