import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { makeFakeTools, makeGate, openGate, startFakeOpenAi, type FakeOpenAi, type FakeTools } from './fake-ai';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// The AI features through `tarn serve` and a real browser, against real
// repositories: an OpenAI-compatible server on loopback stands in for the
// `compatible` provider, and small scripts named claude and codex on PATH for
// the command-line ones.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const RED_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==';
const GREEN_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNg+M8AAAICAQB7CYF4AAAAAElFTkSuQmCC';
const BLUE_PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPj/HwADAgH/eL9GtQAAAABJRU5ErkJggg==';
const BAD_FORMAT = "The AI didn't answer in the expected format. Try again, or pick another model in Settings → AI.";

let server: FakeOpenAi;
let tools: FakeTools;
let dataHome: string;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
let fixture: RepoFixture | null = null;
let nextFolder = '';
let questions: string[] = [];
let problems: string[] = [];

const serve = () =>
  serveTarn(undefined, {
    XDG_DATA_HOME: dataHome,
    PATH: `${tools.bin}:${process.env.PATH}`,
    TARN_FAKE_AI_DIR: tools.dir,
  });

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  server = await startFakeOpenAi();
  tools = makeFakeTools();
  dataHome = mkdtempSync('/var/tmp/tarn-e2e-data-');
  tarn = await serve();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  await server?.stop();
  tools?.remove();
  rmSync(dataHome, { recursive: true, force: true });
});

beforeEach(() => {
  questions = [];
  problems = [];
  server.requests = [];
});

afterEach(async () => {
  expect(problems).toEqual([]);
  await page?.close();
  fixture?.remove();
  fixture = null;
});

type Provider = 'compatible' | 'claude-code' | 'codex';

/** A fresh page of the served window with the provider chosen in its settings. */
async function openPage(provider: Provider, served: ServedTarn = tarn): Promise<void> {
  page = await browser.context.newPage();
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') return void dialog.accept(nextFolder);
    questions.push(dialog.message());
    void dialog.accept();
  });
  const ai = { provider, models: { compatible: 'fake-model' }, baseUrl: server.baseUrl, conflicts: { strategy: 'combine', instructions: '' } };
  // Seeded before the page's own scripts run, once per page: a page that is still starting
  // could otherwise save its defaults over settings written after it loaded.
  await page.addInitScript((stored) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.clear();
    localStorage.setItem('tarn.settings', JSON.stringify({ ai: stored }));
  }, ai);
  await page.goto(served.address);
}

async function openRepo(folder: string): Promise<void> {
  nextFolder = folder;
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('commit-row').first().waitFor();
}

async function showChanges(): Promise<void> {
  await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
  await page.getByTestId('changes-view').waitFor();
}

const toast = (title: string) => page.getByTestId('toast').filter({ hasText: title });
const panel = () => page.getByTestId('assistant-panel');
const shot = (name: string) => page.screenshot({ path: resolve(SCREENSHOTS, name) });
const toolLog = (tool: 'claude' | 'codex') => {
  const file = join(tools.dir, `${tool}.log`);
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8')
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line) as { args: string[]; input: string });
};

const REPLY = [
  'The branch **adds a speed control** to `orbit.ts`.',
  '',
  '- It keeps the *old* default',
  '- See [the guide](https://example.test/guide)',
  '',
  '```sh',
  'git log --oneline -3',
  '```',
  '<script>window.hacked = true</script>',
].join('\n');

describe('the AI in the window', () => {
  it('writes a commit message from the staged diff into the composer', async () => {
    fixture = makeRepoFixture();
    fixture.write(fixture.work, 'a.txt', 'one\ntwo\nthree\nfour\n');
    git(fixture.work, 'add', 'a.txt');
    server.reply = () => 'Sure, here it is:\n```\nAdd a fourth line\n\n- a.txt now counts to four\n- b\n- c\n- d\n- e\n- f\n```';
    await openPage('compatible');
    await openRepo(fixture.work);
    await showChanges();
    await page.getByTestId('ai-message').click();
    await expect.poll(() => page.getByTestId('commit-message').inputValue()).toBe('Add a fourth line\n\n- a.txt now counts to four\n- b\n- c\n- d');
    const [request] = server.requests;
    expect(request.messages[0].content).toMatch(/^You write short, well-structured Git commit messages\./);
    expect(request.messages[1].content).toContain('Recent commit subjects in this repository:\n- First commit\n\nFiles in this commit:\n- modified: a.txt\n\nStaged changes:\n');
    expect(request.messages[1].content).toContain('+four');
    await shot('ai-commit-message.png');
  });

  it('holds a conversation that is there again after tarn serve restarts', async () => {
    fixture = makeRepoFixture();
    server.reply = () => REPLY;
    await openPage('compatible');
    await openRepo(fixture.work);
    await page.getByRole('button', { name: 'Ask AI' }).click();
    await panel().getByText('Local / compatible · fake-model').waitFor();
    const input = panel().getByTestId('assistant-input');
    await input.fill('   ');
    expect(await panel().getByRole('button', { name: 'Send' }).isDisabled()).toBe(true);
    await input.fill('What changed on this branch lately?');
    await input.press('Enter');
    const reply = panel().getByTestId('chat-reply');
    await reply.locator('pre').waitFor();
    expect(await reply.locator('strong').textContent()).toBe('adds a speed control');
    expect(await reply.locator('.link').getAttribute('title')).toBe('https://example.test/guide');
    expect(await reply.locator('a').count()).toBe(0);
    expect(await reply.textContent()).toContain('<script>window.hacked = true</script>');
    expect(await page.evaluate(() => (window as { hacked?: boolean }).hacked)).toBeUndefined();
    expect(server.requests[0].messages[0].content).toContain('Current state of the repository:\nRepository: work\nCurrent branch: main (tracks origin/main; 0 ahead, 0 behind)');
    await panel().getByTestId('assistant-title').getByText('What changed on this branch lately?').waitFor();
    await shot('ai-chat-docked.png');
    await page.setViewportSize({ width: 1200, height: 860 });
    await expect.poll(() => page.locator('aside.assistant.floating').count()).toBe(1);
    await shot('ai-chat-floating.png');

    // The conversation file is written a moment after the reply; a restart finds it there.
    await expect.poll(() => savedAnywhere(dataHome, 'speed control')).toBe(true);
    await page.close();
    await tarn.stop();
    tarn = await serve();
    await openPage('compatible');
    await openRepo(fixture.work);
    await page.getByRole('button', { name: 'Ask AI' }).click();
    await panel().getByTestId('assistant-title').getByText('What changed on this branch lately?').waitFor();
    await panel().getByTestId('chat-reply').locator('strong').filter({ hasText: 'adds a speed control' }).waitFor();
    await panel().getByTestId('assistant-title').click();
    await panel().getByTestId('conversation-row').getByText('1 message').waitFor();
  });

  it('explains a commit through Claude Code from the commit menu', async () => {
    fixture = makeRepoFixture();
    tools.setRules([{ contains: 'Explain commit', answer: 'It adds **a.txt** with three lines.' }]);
    await openPage('claude-code');
    await openRepo(fixture.work);
    await page.getByTestId('commit-row').first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Explain with AI' }).click();
    const hash = git(fixture.work, 'rev-parse', '--short', 'HEAD');
    await panel().getByTestId('chat-question').getByText(`Explain commit ${hash} ("First commit"): what it changes and why it likely matters.`).waitFor();
    await panel().getByTestId('chat-reply').locator('strong').getByText('a.txt').waitFor();
    const [run] = toolLog('claude');
    expect(run.input).toContain('Commit:\ncommit ');
    expect(run.input).toMatch(/^You are the assistant built into Tarn, a desktop Git client\./);
  });

  it('resolves a real merge with Resolve all, applies it, and continues', async () => {
    fixture = conflictedMerge();
    const { work } = fixture;
    const gate = makeGate(join(tools.dir, 'gate-b'));
    tools.setRules([
      { contains: 'File: a.txt', answer: '### CONFLICT 1\ndecision: incoming\nreason: The feature wording is newer.' },
      {
        contains: 'File: b.txt',
        gate,
        answer: '## Conflict 1\n**Decision:** Merged\n**Reason:** Both lines matter.\n<<<RESOLUTION\nbeta from main\nbeta from feature\nRESOLUTION>>>',
      },
    ]);
    await openPage('codex');
    await openRepo(work);
    await showChanges();
    const banner = page.getByTestId('operation-banner');
    await banner.getByTestId('resolve-all-ai').click();
    await expect.poll(() => banner.getByTestId('resolve-all-ai').textContent()).toMatch(/Resolving [1-3] of 3…/);
    await shot('ai-banner-resolving.png');
    await openGate(gate);
    await toast('AI resolved 2 conflicts in 2 files').getByText('1 file need a whole-file choice. Review each file, then Mark resolved.').waitFor();
    const resolver = page.getByTestId('conflict-resolver');
    await resolver.getByText('Conflict 1 · AI kept incoming').waitFor();
    await page.getByTestId('section-conflicts').getByTestId('change-row').filter({ hasText: 'b.txt' }).click();
    await resolver.getByText('Conflict 1 · AI merged both sides').waitFor();
    await resolver.getByText('Both lines matter.').waitFor();
    await shot('ai-resolver-suggestions.png');
    expect(git(work, 'diff', '--name-only', '--diff-filter=U')).toBe('a.txt\nb.txt\nlogo.png');

    await banner.getByTestId('apply-ai').getByText('Apply AI to 2 files').click();
    await toast('Resolved 2 files').waitFor();
    expect(questions).toEqual([
      "Save the AI's resolution for 2 files and mark them resolved?\n\n1 other file still needs you.\n\nYou can still check the result in History before continuing the merge, or abort it.",
    ]);
    expect(readFileSync(join(work, 'a.txt'), 'utf8')).toBe('alpha from feature\nkeep\n');
    expect(readFileSync(join(work, 'b.txt'), 'utf8')).toBe('one\nbeta from main\nbeta from feature\nthree\n');

    await page.getByTestId('section-conflicts').getByTestId('change-row').filter({ hasText: 'logo.png' }).click();
    await resolver.getByTestId('keep-theirs').getByRole('button', { name: 'Keep this version' }).click();
    await toast('All conflicts resolved').waitFor();
    await banner.getByRole('button', { name: 'Continue', exact: true }).click();
    await toast('Merge completed').waitFor();
    expect(git(work, 'diff', '--name-only', '--diff-filter=U')).toBe('');
    expect(git(work, 'log', '-1', '--format=%s')).toBe("Merge branch 'feature'");
    expect(git(work, 'show', 'HEAD:b.txt')).toBe('one\nbeta from main\nbeta from feature\nthree');
    expect(toolLog('codex').map((r) => r.input.match(/^File: (.*)$/m)?.[1]).sort()).toEqual(['a.txt', 'b.txt']);
  });

  it('shows the exact error for a provider that answers garbage, and writes nothing', async () => {
    fixture = conflictedMerge();
    const { work } = fixture;
    const before = readFileSync(join(work, 'a.txt'), 'utf8');
    server.reply = () => 'I would keep both, probably.';
    await openPage('compatible');
    await openRepo(work);
    await showChanges();
    const banner = page.getByTestId('operation-banner');
    await banner.getByTestId('resolve-all-ai').click();
    const failure = toast("Some files couldn't be resolved with AI");
    await failure.getByText(`a.txt: ${BAD_FORMAT}`).waitFor();
    // The two files are asked about at once, so either may fail first.
    const lines = (await failure.locator('.message').textContent())!.split('\n').sort();
    expect(lines).toEqual([`a.txt: ${BAD_FORMAT}`, `b.txt: ${BAD_FORMAT}`]);
    expect(await banner.getByTestId('apply-ai').count()).toBe(0);
    expect(readFileSync(join(work, 'a.txt'), 'utf8')).toBe(before);
    expect(git(work, 'diff', '--name-only', '--diff-filter=U')).toBe('a.txt\nb.txt\nlogo.png');
  });
});

/** Whether some file under a folder holds the text. */
function savedAnywhere(folder: string, text: string): boolean {
  try {
    return execFileSync('grep', ['-rlF', text, folder], { encoding: 'utf8' }).trim() !== '';
  } catch {
    return false;
  }
}

/** main and feature each change a.txt, b.txt and logo.png; main merges feature and Git stops on all three. */
function conflictedMerge(): RepoFixture {
  const made = makeRepoFixture();
  const { work, write, commitAll } = made;
  git(work, 'config', 'user.name', 'Test Author');
  git(work, 'config', 'user.email', 'author@example.com');
  const sides = {
    base: ['alpha\nkeep\n', 'one\nbeta\nthree\n', RED_PNG],
    main: ['alpha from main\nkeep\n', 'one\nbeta from main\nthree\n', GREEN_PNG],
    feature: ['alpha from feature\nkeep\n', 'one\nbeta from feature\nthree\n', BLUE_PNG],
  } as const;
  const writeAll = (side: keyof typeof sides) => {
    write(work, 'a.txt', sides[side][0]);
    write(work, 'b.txt', sides[side][1]);
    writeFileSync(join(work, 'logo.png'), Buffer.from(sides[side][2], 'base64'));
  };
  writeAll('base');
  commitAll(work, 'Add the files both branches change');
  git(work, 'checkout', '-q', '-b', 'feature');
  writeAll('feature');
  commitAll(work, 'Change everything on feature');
  git(work, 'checkout', '-q', 'main');
  writeAll('main');
  commitAll(work, 'Change everything on main');
  expect(() => git(work, 'merge', 'feature')).toThrow();
  return made;
}
