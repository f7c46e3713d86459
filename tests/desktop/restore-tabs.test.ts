import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type {} from '../../ui/shell/shell-bridge';
import { descendants, isRunning, startDriver, waitFor, WebDriverSession, type RunningDriver } from './webdriver';

// A tab open when the program ends comes back in the next run, through the page's local
// storage, which WebKit keeps under $XDG_DATA_HOME/tarn.

const ROOT = resolve(__dirname, '../..');
const TARN_BINARY = process.env.TARN_BINARY ?? join(ROOT, 'build/cmake/tarn');
const OWN_PAGE = 'tarn://app/index.html';
const REPO_NAME = 'restored-project';

let root: string;
let repo: string;
let dataHome: string;
let driver: RunningDriver;
let session: WebDriverSession | undefined;

beforeAll(async () => {
  if (!existsSync(TARN_BINARY)) throw new Error(`${TARN_BINARY} is missing: build the program first.`);
  // On disk, not a memory file system; the program's page data lives here too, so nothing of
  // the user's own is read or written even outside the test session's temporary HOME.
  root = realpathSync(mkdtempSync('/var/tmp/tarn-restore-'));
  repo = join(root, REPO_NAME);
  mkdirSync(repo);
  const git = (...args: string[]) =>
    execFileSync('git', ['-c', 'user.name=Test', '-c', 'user.email=test@example.com', ...args], {
      cwd: repo,
      env: { ...process.env, GIT_CONFIG_NOSYSTEM: '1' },
      stdio: 'ignore',
    });
  git('init', '-q', '-b', 'main');
  writeFileSync(join(repo, 'README.md'), 'hello\n');
  git('add', '-A');
  git('commit', '-q', '-m', 'First commit');
  dataHome = join(root, 'data');
  driver = await startDriver({ ...process.env, XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: join(root, 'cache') });
});

afterAll(async () => {
  await session?.end().catch(() => null);
  await driver?.stop();
  rmSync(root, { recursive: true, force: true });
});

/** Starts the program with `args`, shows its page and waits for the shell to come up. */
async function launch(args: string[]): Promise<WebDriverSession> {
  const s = await WebDriverSession.create(driver.base, {
    alwaysMatch: { 'webkitgtk:browserOptions': { binary: TARN_BINARY, args: ['--automation', ...args] } },
  });
  await s.navigate(OWN_PAGE);
  return s;
}

interface ShownTab {
  name: string;
  path: string;
  loading: boolean;
}

/** The tab strip as shown: each tab's title, its tooltip (the path) and whether it still loads. */
async function shownTabs(s: WebDriverSession): Promise<ShownTab[]> {
  const answer = await s.run(async () =>
    Array.from(document.querySelectorAll('[data-testid="tab"]')).map((tab) => ({
      name: tab.querySelector('.title')?.textContent ?? '',
      path: tab.getAttribute('title') ?? '',
      loading: tab.querySelector('.spinner') !== null,
    })),
  );
  if (!answer.ok) throw new Error(String(answer.error));
  return answer.value as ShownTab[];
}

/** Waits until the tab strip shows exactly the repository's one tab, loaded. */
function repositoryTab(s: WebDriverSession): Promise<ShownTab[]> {
  return waitFor('the repository tab', async () => {
    const tabs = await shownTabs(s);
    return tabs.length === 1 && tabs[0].name === REPO_NAME && !tabs[0].loading ? tabs : undefined;
  });
}

/** Ends the session and waits until the program and WebKit's processes are gone. */
async function endAndWait(s: WebDriverSession): Promise<void> {
  const processes = descendants(driver.process.pid!);
  expect(processes.some((p) => p.command.startsWith(TARN_BINARY))).toBe(true);
  await s.end();
  session = undefined;
  await waitFor('the program to exit', async () => (processes.every((p) => !isRunning(p.pid)) ? true : undefined));
}

describe('tabs across a restart of the desktop window', () => {
  it('restores the tab of a repository opened in the previous run', async () => {
    // First run: the repository given on the command line opens as the only tab.
    session = await launch([repo]);
    expect(await repositoryTab(session)).toEqual([{ name: REPO_NAME, path: repo, loading: false }]);
    const stored = await session.run(async () => localStorage.getItem('tarn.tabs'));
    expect(JSON.parse(String((stored as { value: unknown }).value))).toMatchObject({ paths: [repo], active: 0 });
    await endAndWait(session);
    expect(existsSync(join(dataHome, 'tarn'))).toBe(true);

    // Second run, with no folder: the tab comes back from local storage.
    session = await launch([]);
    expect(await session.run(() => window.__TARN_SHELL__!.startFolder())).toEqual({ ok: true, value: null });
    expect(await repositoryTab(session)).toEqual([{ name: REPO_NAME, path: repo, loading: false }]);
    await endAndWait(session);
  });
});
