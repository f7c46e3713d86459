import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { useServedPages } from './served-page';

// Settling a real merge that stopped on conflicts, through `tarn serve`: one
// text file kept as the current side, one as the incoming side, one written by
// hand, a binary file kept whole from one side, then the merge concluded from
// the operation banner. What counts is what Git finds on disk afterwards.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
// 1×1 PNGs: red for the common ancestor, green on main, blue on the merged branch.
const RED_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==';
const GREEN_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNg+M8AAAICAQB7CYF4AAAAAElFTkSuQmCC';
const BLUE_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPj/HwADAgH/eL9GtQAAAABJRU5ErkJggg==';

/** Each conflicted file on the common ancestor, on main (current) and on the merged branch (incoming). */
const SIDES = {
  // Every line ends in CR LF and the conflict is on the last one, so the line a
  // choice produces has to take the file's own ending.
  'current.txt': {
    base: 'title\r\nkeep this\r\nstatus: draft\r\n',
    main: 'title\r\nkeep this\r\nstatus: ready\r\n',
    feature: 'title\r\nkeep this\r\nstatus: shipped\r\n',
  },
  'incoming.txt': {
    base: 'alpha\nbeta\ngamma\ndelta\n',
    main: 'alpha\nbeta from main\ngamma\ndelta\n',
    feature: 'alpha\nbeta from feature\ngamma\ndelta\n',
  },
  'edited.txt': {
    base: 'first\nmiddle\nlast\n',
    main: 'first\nmiddle from main\nlast\n',
    feature: 'first\nmiddle from feature\nlast\n',
  },
} as const;
const HAND_WRITTEN = 'first\nmiddle, merged by hand\nand one more line\nlast\n';

let fixture: RepoFixture | null = null;
/** What the page's folder prompt answers next. */
let nextFolder = '';
mkdirSync(SCREENSHOTS, { recursive: true });
// Every confirmation asked is refused: settling these conflicts should need none.
const served = useServedPages({
  folder: () => nextFolder,
  confirm: () => false,
  cleanUp: () => {
    fixture?.remove();
    fixture = null;
  },
});
const { questions } = served;
let page: Page;
beforeEach(() => {
  page = served.page;
});

/** Git's output as bytes, for files whose line endings and binary content matter. */
const gitBytes = (cwd: string, ...args: string[]) => execFileSync('git', args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
const unmerged = (repo: string) => git(repo, 'diff', '--name-only', '--diff-filter=U');
const png = (base64: string) => Buffer.from(base64, 'base64');

const section = (id: 'conflicts' | 'staged') => page.getByTestId(`section-${id}`);
const row = (id: 'conflicts' | 'staged', name: string) => section(id).getByTestId('change-row').filter({ hasText: name });
const resolver = () => page.getByTestId('conflict-resolver');
const banner = () => page.getByTestId('operation-banner');
const toast = (title: string) => page.getByTestId('toast').filter({ hasText: title });
const shot = (name: string) => page.screenshot({ path: resolve(SCREENSHOTS, name) });

/**
 * main and feature each change the three text files and logo.png, then main
 * merges feature with Git itself, which stops on all four.
 */
function conflictedMerge(): RepoFixture {
  const made = makeRepoFixture();
  const { work, write, commitAll } = made;
  git(work, 'config', 'user.name', 'Test Author');
  git(work, 'config', 'user.email', 'author@example.com');
  // The bytes written are the bytes committed, whatever the machine's Git is told elsewhere.
  git(work, 'config', 'core.autocrlf', 'false');
  const writeAll = (side: 'base' | 'main' | 'feature', picture: string) => {
    for (const [file, sides] of Object.entries(SIDES)) write(work, file, sides[side]);
    writeFileSync(join(work, 'logo.png'), png(picture));
  };
  writeAll('base', RED_PNG);
  commitAll(work, 'Add the files both branches change');
  git(work, 'checkout', '-q', '-b', 'feature');
  writeAll('feature', BLUE_PNG);
  commitAll(work, 'Change everything on feature');
  git(work, 'checkout', '-q', 'main');
  writeAll('main', GREEN_PNG);
  commitAll(work, 'Change everything on main');
  expect(() => git(work, 'merge', 'feature')).toThrow();
  expect(unmerged(work)).toBe('current.txt\nedited.txt\nincoming.txt\nlogo.png');
  return made;
}

/** Opens a folder in the empty tab and shows its Changes view. */
async function openChanges(folder: string): Promise<void> {
  nextFolder = folder;
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('commit-row').first().waitFor();
  await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
  await page.getByTestId('changes-view').waitFor();
}

/** Selects a conflicted file and waits for the resolver to have read it. */
async function openConflict(name: string, ready: string): Promise<void> {
  await row('conflicts', name).click();
  await expect.poll(() => row('conflicts', name).getAttribute('aria-selected')).toBe('true');
  await resolver().getByRole('heading', { name, exact: true }).waitFor();
  await resolver().getByRole('button', { name: ready, exact: true }).first().waitFor();
}

/**
 * Waits until Git no longer has the file in conflict and the lists agree: staged when
 * the result differs from HEAD, in no list at all when it is HEAD's version again.
 */
async function resolved(name: string, staged: boolean): Promise<void> {
  await expect.poll(() => unmerged(fixture!.work).split('\n')).not.toContain(name);
  await expect.poll(() => row('conflicts', name).count()).toBe(0);
  await expect.poll(() => row('staged', name).count()).toBe(staged ? 1 : 0);
}

describe('resolving a merge through tarn serve', () => {
  it('settles three text conflicts and a binary one in the resolver, then continues the merge', async () => {
    fixture = conflictedMerge();
    const { work } = fixture;
    const mainBefore = git(work, 'rev-parse', 'HEAD');
    const featureTip = git(work, 'rev-parse', 'feature');
    await openChanges(work);

    await expect.poll(() => section('conflicts').getByTestId('section-count').textContent()).toBe('4');
    expect(await section('conflicts').locator('header').textContent()).toContain('Merge Conflicts');
    await expect
      .poll(() => banner().textContent())
      .toContain('Merge in progress · 4 conflicted files. Resolve them in Changes, then continue.');
    expect(await banner().getByRole('button', { name: 'Continue', exact: true }).isDisabled()).toBe(true);

    // Accept current: the line main wrote, ending in CR LF like the rest of the file.
    await openConflict('current.txt', 'Accept current');
    await expect.poll(() => resolver().getByTestId('conflict-status').textContent()).toContain('0 of 1 conflict resolved');
    await expect.poll(() => resolver().getByTestId('conflict-legend').textContent()).toContain('Current main');
    await shot('conflicts-blocks.png');
    await resolver().getByRole('button', { name: 'Accept current', exact: true }).click();
    await expect.poll(() => resolver().getByTestId('conflict-status').textContent()).toContain('1 of 1 conflict resolved');
    await resolver().getByText('Conflict 1 · kept current').waitFor();
    await resolver().getByRole('button', { name: 'Mark resolved', exact: true }).click();
    await resolved('current.txt', false);

    // Accept incoming: the line feature wrote, the text around it as it was.
    await openConflict('incoming.txt', 'Accept incoming');
    await resolver().getByRole('button', { name: 'Accept incoming', exact: true }).click();
    await resolver().getByText('Conflict 1 · kept incoming').waitFor();
    await resolver().getByRole('button', { name: 'Mark resolved', exact: true }).click();
    await resolved('incoming.txt', true);

    // By hand: the whole result typed into the editor, markers and all replaced.
    await openConflict('edited.txt', 'Edit');
    await resolver().getByRole('button', { name: 'Edit', exact: true }).click();
    const editor = resolver().getByRole('textbox', { name: 'The result' });
    await expect
      .poll(() => editor.inputValue())
      .toBe('first\n<<<<<<< HEAD\nmiddle from main\n=======\nmiddle from feature\n>>>>>>> feature\nlast\n');
    const editStatus = async () => (await resolver().getByTestId('conflict-status').textContent())?.trim();
    await expect.poll(editStatus).toBe('Editing the result · conflict markers left');
    await editor.fill(HAND_WRITTEN);
    await expect.poll(editStatus).toBe('Editing the result');
    await shot('conflicts-edit.png');
    await resolver().getByRole('button', { name: 'Mark resolved', exact: true }).click();
    await resolved('edited.txt', true);

    // The binary file has no lines to choose between: the incoming version is kept whole.
    await openConflict('logo.png', 'Keep this version');
    await resolver().getByRole('heading', { name: 'Both sides changed this binary file' }).waitFor();
    await expect.poll(() => resolver().getByTestId('keep-ours').textContent()).toContain('main');
    await expect.poll(() => resolver().getByTestId('keep-theirs').textContent()).toContain('Change everything on feature');
    await shot('conflicts-binary.png');
    await resolver().getByTestId('keep-theirs').getByRole('button', { name: 'Keep this version' }).click();
    // Toasts go away by themselves, so each is looked for straight after what shows it.
    await toast('All conflicts resolved').waitFor();
    await resolved('logo.png', true);

    await expect.poll(() => banner().textContent()).toContain('Merge in progress · no conflicts left. Continue to finish it.');
    expect(await section('conflicts').count()).toBe(0);
    await banner().getByRole('button', { name: 'Continue', exact: true }).click();
    await toast('Merge completed').waitFor();

    expect(git(work, 'rev-list', '--parents', '-n', '1', 'HEAD').split(' ').slice(1)).toEqual([mainBefore, featureTip]);
    await expect.poll(() => banner().count()).toBe(0);
    await page.getByTestId('working-tree-clean').waitFor();
    await shot('conflicts-merged.png');

    // On disk and in the merge commit, byte for byte; escaped, so a wrong CR or NUL shows in a failure.
    const expected: Record<string, Buffer> = {
      'current.txt': Buffer.from(SIDES['current.txt'].main),
      'incoming.txt': Buffer.from(SIDES['incoming.txt'].feature),
      'edited.txt': Buffer.from(HAND_WRITTEN),
      'logo.png': png(BLUE_PNG),
    };
    const escaped = (bytes: Buffer) => JSON.stringify(bytes.toString('latin1'));
    for (const [file, bytes] of Object.entries(expected)) {
      expect({ file, disk: escaped(readFileSync(join(work, file))) }).toEqual({ file, disk: escaped(bytes) });
      expect({ file, commit: escaped(gitBytes(work, 'show', `HEAD:${file}`)) }).toEqual({ file, commit: escaped(bytes) });
    }
    expect(unmerged(work)).toBe('');
    expect(git(work, 'status', '--porcelain', '--untracked-files=all')).toBe('');
    expect(git(work, 'log', '-1', '--format=%s')).toBe("Merge branch 'feature'");
    expect(git(work, 'rev-parse', '--abbrev-ref', 'HEAD')).toBe('main');
    expect(questions).toEqual([]);
  });
});
