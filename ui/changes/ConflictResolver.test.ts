import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeCore, type FakeCore } from '../testing/fake-core';
import { RepoTab } from '../shell/repo-tab.svelte';
import ConflictResolver from './ConflictResolver.svelte';

const TEXT = [
  ...Array.from({ length: 12 }, (_, i) => `top ${i + 1}`),
  '<<<<<<< main',
  '=======',
  'theirs',
  '>>>>>>> topic',
  'mid',
  '<<<<<<< main',
  'ours',
  '||||||| base',
  'base',
  '=======',
  'theirs two',
  '>>>>>>> topic',
  '',
].join('\n');

let core: FakeCore;
let close = () => {};

afterEach(() => {
  close();
  core.remove();
  document.body.innerHTML = '';
});

async function render(operation: string | null = 'merge') {
  core = installFakeCore({
    get_conflict_info: () => ({ base: true, ours: true, theirs: true, oursLabel: 'main', theirsLabel: 'topic' }),
    read_file: () => ({ text: TEXT, binary: false, size: TEXT.length, truncated: false }),
  });
  const tab = new RepoTab(() => {});
  tab.repo = { path: '/r', name: 'r', head: 'main' };
  tab.operation = operation as RepoTab['operation'];
  const component = mount(ConflictResolver, { target: document.body, props: { tab, path: 'notes/plan.txt' } });
  close = () => unmount(component);
  await vi.waitFor(() => expect(document.querySelector('[data-testid="conflict"]')).not.toBeNull(), { timeout: 5000 });
}

const texts = (selector: string) => [...document.querySelectorAll(selector)].map((e) => e.textContent?.replace(/\s+/g, ' ').trim());
const button = (label: string) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement;

describe('ConflictResolver', () => {
  it('draws the header, the legend, folded text and both conflicts', async () => {
    await render('rebase');
    expect(texts('.name-line')).toEqual(['plan.txt notes']);
    expect(texts('[data-testid="conflict-status"]')).toEqual(['0 of 2 conflicts resolved']);
    expect(texts('[data-testid="conflict-legend"]')).toEqual([
      "Current main Incoming topic Rebasing: current is the branch you're rebasing onto, incoming is your commit being replayed.",
    ]);
    expect(texts('.fold')).toEqual(['8 unchanged lines']);
    expect(texts('.conflict-head .label')).toEqual(['Conflict 1', 'Conflict 2']);
    expect(texts('[data-testid="conflict-ours"] .nothing')).toEqual(['Nothing here (lines removed on this side)']);
    expect(texts('[data-testid="conflict-base"] .word')).toEqual(['Common ancestor']);
    expect(button('Resolve with AI').disabled).toBe(false);
    expect(button('Mark resolved')).toMatchObject({ disabled: true, title: 'Pick a side for every conflict first' });
  });

  it('shows a decision with its label and Undo, and hand editing with markers left', async () => {
    await render();
    button('Accept current').click();
    flushSync();
    expect(texts('.conflict-head .label')).toEqual(['Conflict 1 · kept current', 'Conflict 2']);
    expect(texts('.decided .nothing')).toEqual(['Resolved to nothing (these lines are removed)']);
    expect(texts('[data-testid="conflict-status"]')).toEqual(['1 of 2 conflicts resolved']);
    button('Edit').click();
    flushSync();
    expect(texts('[data-testid="conflict-status"]')).toEqual(['Editing the result · conflict markers left']);
    expect(document.querySelector('textarea')?.value.startsWith('top 1\n')).toBe(true);
    button('Blocks').click();
    flushSync();
    expect(texts('.conflict-head .label')).toEqual(['Conflict 1 · kept current', 'Conflict 2']);
    button('Undo').click();
    flushSync();
    expect(texts('.conflict-head .label')).toEqual(['Conflict 1', 'Conflict 2']);
  });
});
