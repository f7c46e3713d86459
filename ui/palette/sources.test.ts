import { describe, expect, it } from 'vitest';
import type { CommitInfo } from '../shell/records';
import { branchRecord as branch } from '../testing/records';
import { ASK_READY, ASK_SET_UP, fileIndex, paletteBranches, paletteResults, type PaletteAction, type PaletteInput } from './sources';


const commit = (i: number, subject: string, author = 'Ada'): CommitInfo => ({
  hash: `${i}`.padStart(40, '0'),
  shortHash: `${i}`.padStart(7, '0'),
  parents: [],
  author,
  email: 'ada@example.com',
  timestamp: 0,
  subject,
  refs: [],
});

const action = (label: string): PaletteAction => ({ id: label, label, description: '', keys: null, icon: 'search', run: () => {} });

// Every source holds plenty of entries with an "a" in them.
const input = (more: Partial<PaletteInput> = {}): PaletteInput => ({
  scope: 'all',
  query: '',
  actions: Array.from({ length: 30 }, (_, i) => action(`Action ${i}`)),
  branches: Array.from({ length: 90 }, (_, i) => branch(`branch-${i}`)),
  commits: Array.from({ length: 120 }, (_, i) => commit(i, `Change ${i}`)),
  files: fileIndex(Array.from({ length: 200 }, (_, i) => ({ path: `src/area/file-${i}.ts`, dir: false }))),
  aiReady: true,
  ...more,
});

const counts = (more: Partial<PaletteInput>) =>
  Object.fromEntries(paletteResults(input(more)).map((g) => [g.source, g.rows.length]));

describe('paletteResults limits', () => {
  it.each([
    ['All without a query', { query: '' }, { actions: 6, branches: 5 }],
    ['All with a one-word query', { query: 'a' }, { actions: 5, branches: 5, commits: 6, files: 6, ask: 1 }],
    ['Actions', { scope: 'actions', query: 'a' }, { actions: 30, ask: 1 }],
    ['Branches', { scope: 'branches', query: '' }, { branches: 60 }],
    ['Commits, even without a query', { scope: 'commits', query: '' }, { commits: 80 }],
    ['Files', { scope: 'files', query: 'a' }, { files: 80 }],
  ] as const)('%s', (_name, more, expected) => {
    expect(counts(more)).toEqual(expected);
  });

  it('heads each group with its count, except the Ask AI group, whose row says whether a provider is set', () => {
    const groups = paletteResults(input({ query: 'change' }));
    expect(groups.map((g) => [g.title, g.count])).toEqual([
      ['Commits', 6],
      ['Ask AI', null],
    ]);
    const ask = groups[1].rows[0];
    expect(ask.label).toBe('\u201cchange\u201d');
    expect(ask.hint).toBe(ASK_READY);
    expect(paletteResults(input({ query: 'change', aiReady: false })).at(-1)!.rows[0].hint).toBe(ASK_SET_UP);
  });

  it('matches commits by subject, short hash and author but emphasises hits in the subject only', () => {
    const commits = [commit(1, 'Fix login'), commit(2, 'Tidy up', 'Grace')];
    const [byAuthor] = paletteResults(input({ scope: 'commits', query: 'grace', commits }));
    expect(byAuthor.rows.map((r) => [r.label, r.hits, r.hint])).toEqual([['Tidy up', [], '0000002']]);
    const [bySubject] = paletteResults(input({ scope: 'commits', query: 'login', commits }));
    expect(bySubject.rows[0].hits).toEqual([4, 5, 6, 7, 8]);
  });
});

describe('paletteBranches', () => {
  it('puts the current branch first, then the most recently updated, leaving out tags and tracked remotes', () => {
    const list = paletteBranches([
      branch('old', { updated: 1 }),
      branch('origin/main', { kind: 'remote', updated: 9 }),
      branch('origin/wip', { kind: 'remote', updated: 5 }),
      branch('main', { isHead: true, upstream: 'origin/main', updated: 2 }),
      branch('v1', { kind: 'tag', updated: 10 }),
      branch('new', { updated: 7 }),
    ]);
    expect(list.map((b) => b.name)).toEqual(['main', 'new', 'origin/wip', 'old']);
  });

  it('hints the current and remote rows', () => {
    const [group] = paletteResults(input({ scope: 'branches', branches: [branch('main', { isHead: true }), branch('origin/x', { kind: 'remote' }), branch('y')] }));
    expect(group.rows.map((r) => r.hint)).toEqual(['current', 'remote', null]);
  });
});
