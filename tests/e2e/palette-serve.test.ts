import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// The palette and the window-wide shortcuts through `tarn serve` on a real
// repository: jumping to a branch, a commit and a file, running an action,
// and every shortcut of the window once.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let root: string;
let repo: string;
let second: string;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
let nextFolder = '';

function write(dir: string, file: string, text: string): void {
  mkdirSync(join(dir, file, '..'), { recursive: true });
  writeFileSync(join(dir, file), text);
}

function commitAll(dir: string, message: string): void {
  git(dir, 'add', '-A');
  git(dir, 'commit', '-q', '-m', message);
}

beforeAll(async () => {
  root = mkdtempSync('/var/tmp/tarn-palette-');
  repo = join(root, 'orchard');
  mkdirSync(repo);
  git(repo, 'init', '-q', '-b', 'main');
  write(repo, 'README.md', '# Orchard\n');
  commitAll(repo, 'Start the orchard');
  git(repo, 'branch', 'feature/pruning');
  write(repo, 'src/login.ts', 'export function login(name: string): boolean {\n  return name.length > 0;\n}\n');
  commitAll(repo, 'Add the login form');
  write(repo, 'docs/guide.md', Array.from({ length: 60 }, (_, i) => `Line ${i + 1} of the guide`).join('\n') + '\n');
  commitAll(repo, 'Write the user guide');
  second = join(root, 'meadow');
  mkdirSync(second);
  git(second, 'init', '-q', '-b', 'main');
  git(second, 'commit', '-q', '--allow-empty', '-m', 'Start the meadow');

  tarn = await serveTarn();
  browser = await launchChromium();
  page = await browser.context.newPage();
  page.on('dialog', (dialog) => void (dialog.type() === 'prompt' ? dialog.accept(nextFolder) : dialog.accept()));
  await page.goto(tarn.address);
  nextFolder = repo;
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('toolbar-branch').waitFor();
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  rmSync(root, { recursive: true, force: true });
});

const palette = () => page.getByTestId('palette');
const input = () => page.getByTestId('palette-input');
const rows = () => page.getByTestId('palette-row');
const highlighted = () => page.locator('[data-testid="palette-row"][data-highlighted="true"]');
const activeTitle = () => page.locator('[data-testid="tab"][aria-selected="true"] .title').textContent();
const shot = (name: string) => page.screenshot({ path: join(SCREENSHOTS, name) });

async function openPalette(): Promise<void> {
  await page.keyboard.press('Control+k');
  await input().waitFor();
}

describe('the palette', () => {
  it('shows All with a query and the preview of the highlighted row, and a file peek of 40 lines', async () => {
    await openPalette();
    expect(await input().getAttribute('placeholder')).toBe('Jump to a branch, commit, file or action…');
    await input().pressSequentially('guide');
    await expect.poll(() => highlighted().textContent()).toContain('Write the user guide');
    await page.getByTestId('palette-preview').getByText('docs/guide.md').waitFor();
    await shot('palette-all.png');
    // The file row's peek: its first 40 lines, highlighted or plain.
    await page.keyboard.press('ArrowDown');
    await expect.poll(() => highlighted().getAttribute('data-kind')).toBe('file');
    const peek = page.getByTestId('palette-preview').locator('pre');
    await expect.poll(() => peek.textContent()).toContain('Line 40 of the guide');
    expect(await peek.textContent()).not.toContain('Line 41');
    await shot('palette-file-preview.png');
    expect(await palette().getByText('Ask AI', { exact: true }).count()).toBe(1);
    await page.keyboard.press('Escape');
    await expect.poll(() => palette().count()).toBe(0);
  });

  it('jumps to a branch with @', async () => {
    await openPalette();
    await input().pressSequentially('@prun');
    expect(await page.getByTestId('palette-scope').textContent()).toContain('Branches');
    expect(await input().inputValue()).toBe('prun');
    await expect.poll(() => highlighted().textContent()).toContain('feature/pruning');
    await page.getByTestId('palette-preview').getByText('Local branch').waitFor();
    await shot('palette-branches.png');
    await page.keyboard.press('Enter');
    await expect.poll(() => git(repo, 'rev-parse', '--abbrev-ref', 'HEAD')).toBe('feature/pruning');
    await expect.poll(() => page.getByTestId('toolbar-branch').textContent()).toContain('feature/pruning');
    git(repo, 'switch', '-q', 'main');
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await expect.poll(() => page.getByTestId('toolbar-branch').textContent()).toContain('main');
  });

  it('jumps to a commit with #, and a scope returns to All with Backspace', async () => {
    await openPalette();
    await input().pressSequentially('#');
    expect(await input().getAttribute('placeholder')).toBe('Search commits…');
    await expect.poll(() => rows().count()).toBe(3);
    await page.keyboard.press('Backspace');
    await expect.poll(() => page.getByTestId('palette-scope').count()).toBe(0);
    await input().pressSequentially('#login');
    await expect.poll(() => highlighted().textContent()).toContain('Add the login form');
    await page.getByTestId('palette-preview').getByText('src/login.ts').waitFor();
    await shot('palette-commits.png');
    await page.keyboard.press('Enter');
    await page.getByTestId('commit-details').getByText('Add the login form').first().waitFor();
    expect(await page.getByTestId('history-view').count()).toBe(1);
  });

  it('jumps to a file with /', async () => {
    await openPalette();
    await input().pressSequentially('/guide');
    await expect.poll(() => highlighted().textContent()).toContain('docs/guide.md');
    await shot('palette-files.png');
    await page.keyboard.press('Enter');
    await page.getByTestId('files-view').waitFor();
    await expect.poll(() => page.getByTestId('preview-name').textContent()).toBe('guide.md');
  });

  it('runs an action with >, cycles scopes with Tab and says when nothing matches', async () => {
    await openPalette();
    await input().pressSequentially('>');
    await expect.poll(() => rows().count()).toBeGreaterThan(20);
    await shot('palette-actions.png');
    await page.keyboard.press('Tab');
    expect(await page.getByTestId('palette-scope').textContent()).toContain('Branches');
    await input().pressSequentially('zzqq');
    await palette().getByText('Nothing matches “zzqq”').waitFor();
    await page.keyboard.press('Shift+Tab');
    expect(await page.getByTestId('palette-scope').textContent()).toContain('Actions');
    await input().fill('');
    await input().pressSequentially('go to chan');
    await expect.poll(() => highlighted().textContent()).toContain('Go to Changes');
    await page.keyboard.press('Enter');
    await page.getByTestId('changes-view').waitFor();
    expect(await palette().count()).toBe(0);
  });
});

describe('window-wide shortcuts', () => {
  it('switches views, toggles the panels and overlays, and refreshes', async () => {
    for (const [key, view] of [
      ['1', 'changes-view'],
      ['2', 'history-view'],
      ['3', 'files-view'],
    ] as const) {
      await page.keyboard.press(`Control+${key}`);
      await page.getByTestId(view).waitFor();
    }

    await page.keyboard.press('Control+b');
    await page.getByTestId('branch-switcher').waitFor();
    await page.keyboard.press('Control+b');
    await expect.poll(() => page.getByTestId('branch-switcher').count()).toBe(0);

    await page.keyboard.press('Control+Shift+B');
    await page.getByTestId('form-dialog').getByText('New branch').first().waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('form-dialog').count()).toBe(0);

    await page.keyboard.press('Control+j');
    await page.locator('aside.assistant').waitFor();
    await page.keyboard.press('Control+j');
    await expect.poll(() => page.locator('aside.assistant').count()).toBe(0);

    await page.keyboard.press('Control+\\');
    await page.getByTestId('sidebar-rail').waitFor();
    await page.keyboard.press('Control+\\');
    await page.getByTestId('sidebar-full').waitFor();

    await page.keyboard.press('Control+k');
    await palette().waitFor();
    await page.keyboard.press('Control+k');
    await expect.poll(() => palette().count()).toBe(0);

    await page.keyboard.press('Control+,');
    await page.getByRole('dialog', { name: 'Settings' }).waitFor();
    await page.keyboard.press('Control+,');
    await expect.poll(() => page.getByRole('dialog', { name: 'Settings' }).count()).toBe(0);

    write(repo, 'notes.txt', 'new\n');
    await page.keyboard.press('Control+r');
    await expect.poll(() => page.getByTestId('tab').first().locator('.count').textContent()).toBe('1');
    rmSync(join(repo, 'notes.txt'));
    await page.keyboard.press('Control+r');
    await expect.poll(() => page.getByTestId('tab').first().locator('.count').count()).toBe(0);
  });

  it('leaves Ctrl+→ to a text box but still switches views from it', async () => {
    await page.keyboard.press('Control+t');
    nextFolder = second;
    await page.getByRole('button', { name: 'Open repository' }).click();
    await expect.poll(activeTitle).toBe('meadow');
    await page.keyboard.press('Control+1');
    await page.getByTestId('commit-message').click();
    await page.keyboard.press('Control+ArrowRight');
    await page.keyboard.press('Control+ArrowLeft');
    expect(await activeTitle()).toBe('meadow');
    await page.keyboard.press('Control+2');
    await page.getByTestId('history-view').waitFor();
  });

  it('steps, cycles, opens and closes tabs; the repository shortcuts do nothing on the welcome screen', async () => {
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    // meadow in a group of its own, so the two tabs make two blocks.
    await page.getByTestId('tab').filter({ hasText: 'meadow' }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Add to new group…' }).click();
    await page.getByPlaceholder('e.g. Client work').fill('Meadow');
    await page.getByRole('button', { name: 'Create group' }).click();
    await page.getByTestId('group-open').waitFor();
    await page.keyboard.press('Control+ArrowLeft');
    await expect.poll(activeTitle).toBe('orchard');
    await page.keyboard.press('Control+ArrowRight');
    await expect.poll(activeTitle).toBe('meadow');
    await page.keyboard.press('Control+ArrowUp');
    await expect.poll(activeTitle).toBe('orchard');
    await page.keyboard.press('Control+ArrowDown');
    await expect.poll(activeTitle).toBe('meadow');
    await page.keyboard.press('Control+Tab');
    await expect.poll(activeTitle).toBe('orchard');
    await page.keyboard.press('Control+Shift+Tab');
    await expect.poll(activeTitle).toBe('meadow');

    await page.keyboard.press('Control+w');
    await expect.poll(() => page.getByTestId('tab').count()).toBe(1);
    await page.keyboard.press('Control+t');
    await page.getByTestId('welcome').waitFor();
    for (const key of ['k', 'b', 'j', '1']) await page.keyboard.press(`Control+${key}`);
    expect(await palette().count()).toBe(0);
    expect(await page.getByTestId('branch-switcher').count()).toBe(0);
    expect(await page.getByTestId('welcome').count()).toBe(1);

    nextFolder = second;
    await page.keyboard.press('Control+o');
    await expect.poll(activeTitle).toBe('meadow');
    expect(await page.getByTestId('tab').count()).toBe(2);
  });
});
