import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppState } from './app-state.svelte';
import { installFakeCore, type FakeCore } from '../testing/fake-core';
import { STORED_KEYS } from './stored';

let core: FakeCore;
let openCalls: string[];
let failing: Set<string>;
let inFlight: number;
let mostInFlight: number;

beforeEach(() => {
  localStorage.clear();
  openCalls = [];
  failing = new Set();
  inFlight = 0;
  mostInFlight = 0;
  core = installFakeCore({
    open_repo: async ({ path }) => {
      const p = String(path);
      openCalls.push(p);
      inFlight++;
      mostInFlight = Math.max(mostInFlight, inFlight);
      await new Promise((r) => setTimeout(r, 5));
      inFlight--;
      if (failing.has(p)) throw 'This folder is not a Git repository.';
      // The core answers with the top folder; a trailing slash names the same one.
      const top = p.replace(/\/+$/, '');
      return { path: top, name: top.split('/').pop(), head: 'main' };
    },
    get_log: () => [],
    get_branches: () => [],
    get_status: () => [],
    repo_operation: () => null,
    chats_load: () => null,
  });
});

afterEach(() => {
  core.remove();
  vi.useRealTimers();
});

function storeTabs(paths: (string | null)[], groups: (string | null)[], active: number) {
  localStorage.setItem(STORED_KEYS.tabs, JSON.stringify({ paths, groups, active }));
}

describe('restoreTabs', () => {
  it('keeps the single empty tab when nothing was stored or the record is broken', async () => {
    for (const text of [null, 'not json', 'null', '{"paths":[]}']) {
      if (text === null) localStorage.removeItem(STORED_KEYS.tabs);
      else localStorage.setItem(STORED_KEYS.tabs, text);
      const app = new AppState();
      await app.restoreTabs();
      expect(app.tabs).toHaveLength(1);
      expect(app.tabs[0].repo).toBeNull();
    }
  });

  it('activates the last tab for an active index past the end and opens it first', async () => {
    storeTabs(['/r/a', '/r/b', '/r/c'], [null, null, null], 9);
    const app = new AppState();
    await app.restoreTabs();
    expect(openCalls[0]).toBe('/r/c');
    expect(app.active?.repo?.path).toBe('/r/c');
    expect(app.tabs.map((t) => t.repo?.path)).toEqual(['/r/a', '/r/b', '/r/c']);
  });

  it('ungroups a tab whose group vanished and keeps one whose group exists', async () => {
    localStorage.setItem(STORED_KEYS.tabGroups, JSON.stringify([{ id: 'gkept', name: 'Kept', color: 'green', paths: ['/r/a'] }]));
    storeTabs(['/r/a', '/r/b'], ['gkept', 'ggone'], 0);
    const app = new AppState();
    await app.restoreTabs();
    expect(app.tabs.map((t) => t.groupId)).toEqual(['gkept', null]);
  });

  it('opens the rest three at a time, drops tabs that failed and keeps empty ones', async () => {
    failing.add('/r/bad');
    storeTabs(['/r/a', null, '/r/bad', '/r/c', '/r/d', '/r/e', '/r/f'], [], 2);
    const app = new AppState();
    await app.restoreTabs();
    expect(mostInFlight).toBe(3);
    expect(app.tabs.map((t) => t.repo?.path ?? null)).toEqual(['/r/a', null, '/r/c', '/r/d', '/r/e', '/r/f']);
    expect(app.active).toBe(app.tabs[0]);
    expect(app.toasts.map((t) => t.title)).toEqual(["Couldn't open repository"]);
    expect(app.recents).toEqual([]);
    expect(JSON.parse(localStorage.getItem(STORED_KEYS.tabs)!)).toEqual({
      paths: ['/r/a', null, '/r/c', '/r/d', '/r/e', '/r/f'],
      groups: [null, null, null, null, null, null],
      active: 0,
    });
  });

  it('leaves one empty tab when every repository failed', async () => {
    failing.add('/r/a');
    storeTabs(['/r/a'], [], 0);
    const app = new AppState();
    await app.restoreTabs();
    expect(app.tabs).toHaveLength(1);
    expect(app.active?.repo).toBeNull();
  });
});

describe('open', () => {
  it('uses the empty active tab, remembers the repository and activates an already open one', async () => {
    const app = new AppState();
    const first = app.active!;
    expect(await app.open('/r/a')).toBe(true);
    expect(app.tabs).toEqual([first]);
    expect(app.recents.map((r) => r.path)).toEqual(['/r/a']);
    await app.open('/r/b');
    expect(app.tabs).toHaveLength(2);
    await app.open('/r/a');
    expect(app.tabs).toHaveLength(2);
    expect(app.active).toBe(first);
  });

  it('closes the new tab when the core names the folder of an open tab', async () => {
    const app = new AppState();
    await app.open('/r/a');
    await app.open('/r/b');
    await app.open('/r/a/');
    expect(app.tabs.map((t) => t.repo?.path)).toEqual(['/r/a', '/r/b']);
    expect(app.active?.repo?.path).toBe('/r/a');
  });

  it('closes a tab that failed to open when other tabs exist', async () => {
    failing.add('/r/bad');
    const app = new AppState();
    await app.open('/r/a');
    expect(await app.open('/r/bad')).toBe(false);
    expect(app.tabs).toHaveLength(1);
  });

  it('keeps at most 8 recents, most recent first', async () => {
    const app = new AppState();
    for (let i = 0; i < 10; i++) await app.open(`/r/${i}`);
    expect(app.recents.map((r) => r.path)).toEqual(['/r/9', '/r/8', '/r/7', '/r/6', '/r/5', '/r/4', '/r/3', '/r/2']);
    app.forgetRecent('/r/8');
    expect(JSON.parse(localStorage.getItem(STORED_KEYS.recentRepos)!)).toHaveLength(7);
  });
});

describe('tabs', () => {
  it('closing the last tab leaves an empty one; closing the active tab activates the one at its index', async () => {
    const app = new AppState();
    await app.open('/r/a');
    await app.open('/r/b');
    await app.open('/r/c');
    app.activate(app.tabs[1].id);
    app.closeTab(app.tabs[1].id);
    expect(app.active?.repo?.path).toBe('/r/c');
    app.closeTab(app.active!.id);
    expect(app.active?.repo?.path).toBe('/r/a');
    app.closeTab(app.active!.id);
    expect(app.tabs).toHaveLength(1);
    expect(app.active?.title).toBe('New tab');
  });

  it('forwards to the active tab and gives empty defaults without one', async () => {
    const app = new AppState();
    expect(app.commits).toEqual([]);
    expect(app.view).toBe('history');
    await app.open('/r/a');
    app.view = 'changes';
    expect(app.active?.view).toBe('changes');
  });
});

describe('toasts', () => {
  it('leave after 3.5 seconds, errors after 7', () => {
    vi.useFakeTimers();
    const app = new AppState();
    app.toast('success', 'Pushed', 'main');
    app.toast('error', 'Push failed', 'denied');
    vi.advanceTimersByTime(3499);
    expect(app.toasts).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(app.toasts.map((t) => t.title)).toEqual(['Push failed']);
    vi.advanceTimersByTime(3500);
    expect(app.toasts).toEqual([]);
  });
});

describe('auto-fetch', () => {
  it('fetches every open repository 20 seconds after start, then every interval, and only inside the shell', async () => {
    vi.useFakeTimers();
    const app = new AppState();
    const p = app.open('/r/a');
    await vi.advanceTimersByTimeAsync(10);
    await p;
    let fetches = 0;
    core.handlers.fetch = () => (fetches++, null);
    app.restartAutoFetch(5, false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetches).toBe(0);
    app.restartAutoFetch(5, true);
    await vi.advanceTimersByTimeAsync(19_999);
    expect(fetches).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(fetches).toBe(1);
    await vi.advanceTimersByTimeAsync(5 * 60_000);
    expect(fetches).toBe(2);
    app.restartAutoFetch(0, true);
    await vi.advanceTimersByTimeAsync(30 * 60_000);
    expect(fetches).toBe(2);
  });
});
