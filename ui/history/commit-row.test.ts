import { describe, expect, it } from 'vitest';
import type { BranchInfo, CommitInfo } from '../shell/records';
import { CommitRowCells, type CommitRowInput } from './commit-row';
import type { ColumnLayout } from './columns';
import type { TextWidths } from './text-fit';

function branch(name: string, kind: BranchInfo['kind'] = 'local'): BranchInfo {
  return { name, kind, isHead: false, upstream: null, ahead: 0, behind: 0, updated: 0 };
}

const COMMIT: CommitInfo = {
  hash: 'a'.repeat(40),
  shortHash: 'aaaaaaa',
  parents: ['b'.repeat(40)],
  author: 'Ada <Lovelace>',
  email: 'ada@example.com',
  timestamp: 1_700_000_000,
  subject: '<img src=x onerror="alert(1)"> & more',
  refs: [],
};

const LAYOUT: ColumnLayout = {
  columns: ['graph', 'description', 'author', 'date', 'hash'],
  widths: { graph: 28, description: 0, author: 190, date: 130, hash: 88 },
  maxBadges: 2,
  badgeWidth: 160,
};

// Every character 7 pixels wide, 8 in bold.
const WIDTHS: TextWidths = { regular: Array(95).fill(7), bold: Array(95).fill(8), italic: Array(95).fill(7), name: Array(95).fill(7), badge: Array(95).fill(7) };

function input(overrides: Partial<CommitRowInput> = {}): CommitRowInput {
  return {
    commit: COMMIT,
    layout: LAYOUT,
    graph: undefined,
    maxLanes: 1,
    rowHeight: 36,
    isHead: false,
    selected: false,
    sync: undefined,
    branches: [],
    dropTarget: null,
    showAvatars: true,
    relativeDates: true,
    now: 1_700_000_000 + 3 * 86_400,
    listWidth: 1000,
    textWidths: WIDTHS,
    ...overrides,
  };
}

/** A row element with its cells written once. */
function row(overrides: Partial<CommitRowInput> = {}): HTMLElement {
  const element = document.createElement('div');
  new CommitRowCells(element).update(input(overrides));
  return element;
}

describe('CommitRowCells', () => {
  it('shows texts from the repository as text, in the columns of the layout', () => {
    const cells = row();
    expect([...cells.children].map((c) => c.className)).toEqual(['cell graph', 'cell description', 'cell author', 'cell date', 'cell hash mono']);
    expect(cells.querySelector('img')).toBeNull();
    expect(cells.querySelector('.subject')!.textContent).toBe(COMMIT.subject);
    expect(cells.querySelector('.name')!.textContent).toBe('Ada <Lovelace>');
    expect(cells.querySelector('.avatar')!.getAttribute('title')).toBe('Ada <Lovelace> <ada@example.com>');
    expect(cells.querySelector('.cell.date')!.textContent).toBe('3 days ago');
    expect(cells.querySelector('.cell.author')!.getAttribute('style')).toContain('width: 190px');

    const narrow = row({ layout: { ...LAYOUT, columns: ['graph', 'description', 'author'] }, showAvatars: false });
    expect(narrow.querySelector('.cell.hash')).toBeNull();
    expect(narrow.querySelector('.avatar')).toBeNull();
  });

  it.each([
    ['push', 'push', 'Committed locally, not pushed yet'],
    ['pull', 'pull', 'On the remote, not pulled yet'],
    ['synced', '', 'Pushed: already on the remote'],
  ] as const)('marks a %s commit and styles its subject', (sync, subjectClass, title) => {
    const cells = row({ sync });
    expect(cells.querySelector('.mark')!.getAttribute('title')).toBe(title);
    expect(cells.querySelector(`.mark > .sync-${sync} svg`)).not.toBeNull();
    expect(cells.querySelector('.subject')!.className.trim()).toBe(`subject ${subjectClass}`.trim());
    // The selection and HEAD keep their style, in full colour.
    expect(row({ sync, selected: true }).querySelector('.subject')!.className).toBe(`subject ${subjectClass} full`.replace('  ', ' '));
    expect(row({ sync, isHead: true }).querySelector('.subject')!.className).toBe(`subject ${subjectClass} full`.replace('  ', ' '));
  });

  it('draws badges up to the limit, then a chip titled with the rest', () => {
    const commit = { ...COMMIT, refs: ['HEAD -> main', 'origin/main', 'tag: v<1>', 'origin/feature'] };
    const branches = [branch('main'), branch('origin/main', 'remote'), branch('origin/feature', 'remote')];
    const cells = row({ commit, branches, dropTarget: 'main' });
    const badges = [...cells.querySelectorAll<HTMLElement>('[data-testid="ref-badge"]')];
    expect([...cells.querySelectorAll('.badge .text')].map((t) => t.className)).toEqual(['text', 'text']);
    const long = row({ commit: { ...commit, refs: ['tag: ' + 'v'.repeat(40)] } });
    expect(long.querySelector('.badge .text')!.className).toBe('text clip');
    expect(badges.map((b) => [b.className, b.querySelector('.text')!.textContent, b.dataset.badge, b.dataset.dropBranch])).toEqual([
      ['badge head dropping draggable', 'main', '0', 'main'],
      ['badge tag', 'v<1>', '1', undefined],
    ]);
    expect(badges[0].title).toBe('main: drag onto another branch to merge');
    expect(badges[0].getAttribute('style')).toBe('--label-max: 160px');
    expect(badges[0].querySelector('.synced')).not.toBeNull();
    expect(badges[1].title).toBe('v<1>');
    const more = cells.querySelector('.badge.more')!;
    expect([more.textContent, more.getAttribute('title')]).toEqual(['+1', 'origin/feature']);
  });

  it('rewrites a row for another commit in place, and rebuilds it for other columns', () => {
    const element = document.createElement('div');
    const cells = new CommitRowCells(element);
    cells.update(input({ sync: 'push' }));
    const subject = element.querySelector('.subject');
    const other = { ...COMMIT, subject: 'Second', author: 'Bob', email: '', shortHash: 'bbbbbbb', refs: ['dev'] };
    cells.update(input({ commit: other }));
    expect(element.querySelector('.subject')).toBe(subject);
    expect([subject!.textContent, element.querySelector('.name')!.textContent, element.querySelector('.cell.hash')!.textContent]).toEqual(['Second', 'Bob', 'bbbbbbb']);
    expect(element.querySelector('.avatar')!.getAttribute('title')).toBe('Bob');
    expect(element.querySelector('.mark')!.hasAttribute('title')).toBe(false);
    expect(element.querySelector('.mark')!.className).toBe('mark');
    expect(element.querySelectorAll('[data-testid="ref-badge"]')).toHaveLength(1);

    cells.update(input({ commit: other, layout: { ...LAYOUT, columns: ['description', 'graph'] } }));
    expect([...element.children].map((c) => c.className)).toEqual(['cell description', 'cell graph']);
    expect(element.querySelector('.subject')!.textContent).toBe('Second');
  });

  // The description cell gets 1000 - 28 - 190 - 130 - 88 = 564 pixels, 537 of them for the subject.
  it.each([
    ['a subject that fits', {}, 'subject', 'cell description'],
    ['a bold subject that fits', { sync: 'push', commit: { ...COMMIT, subject: 'x'.repeat(65) } }, 'subject push', 'cell description'],
    ['a bold subject one character too long', { sync: 'push', commit: { ...COMMIT, subject: 'x'.repeat(66) } }, 'subject push clip', 'cell description'],
    ['a subject that does not fit', { commit: { ...COMMIT, subject: 'x'.repeat(80) } }, 'subject clip', 'cell description'],
    ['a narrower list', { listWidth: 700 }, 'subject clip', 'cell description'],
    ['a character not measured', { commit: { ...COMMIT, subject: 'Grüße' } }, 'subject clip', 'cell description'],
    ['fonts not measured yet', { textWidths: null }, 'subject clip', 'cell description'],
    // A badge "v1": 29 pixels of padding and icon, 2 + 2 × 7.14 of label, and a 6-pixel gap.
    ['a subject beside a badge', { commit: { ...COMMIT, subject: 'x'.repeat(67), refs: ['tag: v1'] } }, 'subject', 'cell description'],
    ['a subject too long beside a badge', { commit: { ...COMMIT, subject: 'x'.repeat(68), refs: ['tag: v1'] } }, 'subject clip', 'cell description'],
    // A label not measured counts as the widest a label may be, 160 pixels, and its badge more than the 137 of a narrow list.
    ['badges wider than the room', { listWidth: 600, commit: { ...COMMIT, subject: 'x', refs: ['tag: vé'] } }, 'subject clip', 'cell description clip'],
  ] as [string, Partial<CommitRowInput>, string, string][])('decides whether to clip for %s', (_, overrides, subject, description) => {
    const cells = row(overrides);
    expect([cells.querySelector('.subject')!.className, cells.querySelector('.cell.description')!.className]).toEqual([subject, description]);
  });

  it('clips the author only when the name may not fit beside the avatar', () => {
    // 190 - 10 - 28 = 152 pixels of room; 7 pixels a character with 2% and 2 pixels to spare.
    const name = (author: string, showAvatars = true) => row({ commit: { ...COMMIT, author }, showAvatars }).querySelector('.name')!.className;
    expect([name('y'.repeat(21)), name('y'.repeat(22)), name('y'.repeat(22), false), name('Zoë')]).toEqual(['name', 'name clip', 'name', 'name clip']);
  });
});
