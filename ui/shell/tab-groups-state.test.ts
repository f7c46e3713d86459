import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AppState } from './app-state.svelte';
import { installFakeCore, type FakeCore } from '../testing/fake-core';
import { STORED_KEYS } from './stored';

// The group operations of the application state over a core that answers
// `open_repo` for any folder under /r, except those listed as failing.

let core: FakeCore;
let failing: Set<string>;

beforeEach(() => {
  localStorage.clear();
  failing = new Set();
  core = installFakeCore({
    open_repo: ({ path }) => {
      const p = String(path);
      if (failing.has(p)) throw 'This folder is not a Git repository.';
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

afterEach(() => core.remove());

const paths = (app: AppState) => app.tabs.map((t) => t.repo?.path ?? null);
const storedGroups = () => JSON.parse(localStorage.getItem(STORED_KEYS.tabGroups)!);

describe('opening and closing a group', () => {
  it('replaces the empty active tab, opens every path and drops those that fail while keeping them listed', async () => {
    failing.add('/r/gone');
    const app = new AppState();
    const group = await app.createGroup('  Client work ', ['/r/a', '/r/gone', '/r/b', '/r/a']);
    expect(group).toMatchObject({ name: 'Client work', color: 'violet', paths: ['/r/a', '/r/b', '/r/gone'] });
    expect(group.id).toMatch(/^g[0-9a-z]+$/);
    expect(paths(app)).toEqual(['/r/a', '/r/b']);
    expect(app.tabs.every((t) => t.groupId === group.id)).toBe(true);
    expect(app.active?.repo?.path).toBe('/r/a');
    expect(app.toasts.map((t) => t.title)).toEqual(["Couldn't open repository"]);
    expect(storedGroups()[0].paths).toEqual(['/r/a', '/r/b', '/r/gone']);
    expect(app.recents.map((r) => r.path)).toEqual(['/r/b', '/r/a']);
  });

  it('moves a tab that shows a repository already into the group; the other group keeps the path', async () => {
    const app = new AppState();
    const first = await app.createGroup('First', ['/r/a', '/r/b']);
    const second = await app.createGroup('Second', ['/r/b', '/r/c']);
    expect(paths(app)).toEqual(['/r/a', '/r/b', '/r/c']);
    expect(app.tabs.map((t) => t.groupId)).toEqual([first.id, second.id, second.id]);
    expect(app.findGroup(first.id)?.paths).toEqual(['/r/a', '/r/b']);
  });

  it('closes the group with its toast, activating the tab before it, and reopens it from its saved paths', async () => {
    const app = new AppState();
    await app.open('/r/loose');
    const group = await app.createGroup('', ['/r/a', '/r/b']);
    expect(app.active?.repo?.path).toBe('/r/a');
    app.closeGroup(group.id);
    expect(paths(app)).toEqual(['/r/loose']);
    expect(app.active?.repo?.path).toBe('/r/loose');
    expect(app.toasts.at(-1)).toMatchObject({ kind: 'info', title: 'Closed group', message: "It's saved. Reopen it any time from a new tab." });
    app.newTab();
    await app.openGroup(group.id);
    expect(paths(app)).toEqual(['/r/loose', '/r/a', '/r/b']);
  });

  it('leaves one empty tab when the group held every tab', async () => {
    const app = new AppState();
    const group = await app.createGroup('Solo', ['/r/a']);
    app.closeGroup(group.id);
    expect(paths(app)).toEqual([null]);
  });
});

describe('editing, deleting and stepping', () => {
  it('moves a dropped repository out of the group but keeps its tab open, and opens newly listed ones', async () => {
    const app = new AppState();
    const group = await app.createGroup('Work', ['/r/a', '/r/b']);
    await app.editGroup(group.id, ' Renamed ', ['/r/b', '/r/c']);
    expect(app.findGroup(group.id)).toMatchObject({ name: 'Renamed', paths: ['/r/b', '/r/c'] });
    expect(app.tabs.map((t) => [t.repo?.path, t.groupId])).toEqual([
      ['/r/b', group.id],
      ['/r/c', group.id],
      ['/r/a', null],
    ]);
  });

  it('forgets a deleted group, ungroups its tabs and offers its colour again', async () => {
    const app = new AppState();
    const violet = await app.createGroup('One', ['/r/a']);
    await app.createGroup('Two', ['/r/b']);
    app.deleteGroup(violet.id);
    expect(app.tabs.map((t) => t.groupId)[0]).toBeNull();
    expect(storedGroups().map((g: { name: string }) => g.name)).toEqual(['Two']);
    expect(app.nextColor()).toBe('violet');
  });

  it('steps past a folded group in one stop and between blocks by their remembered tabs', async () => {
    const app = new AppState();
    await app.open('/r/left');
    const group = await app.createGroup('Middle', ['/r/m1', '/r/m2', '/r/m3']);
    await app.open('/r/right');
    const byPath = (p: string) => app.tabs.find((t) => t.repo?.path === p)!;
    // Remember m2 as the group's focus, then leave the group for the right-hand tab.
    app.activate(byPath('/r/m2').id);
    app.activate(byPath('/r/left').id);
    expect(app.openGroupId).toBeNull();
    app.stepTab(1);
    expect(app.active?.repo?.path).toBe('/r/m2');
    expect(app.openGroupId).toBe(group.id);
    app.toggleGroupFold(group.id);
    expect(app.openGroupId).toBeNull();
    app.stepTab(1);
    expect(app.active?.repo?.path).toBe('/r/right');
    app.stepGroup(-1);
    expect(app.active?.repo?.path).toBe('/r/m2');
    app.stepGroup(-1);
    expect(app.active?.repo?.path).toBe('/r/left');
  });
});
