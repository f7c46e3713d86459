import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// Signing in to a remote through `tarn serve`: a smart-HTTP Git server on 127.0.0.1 that
// wants Basic credentials, the strip and help panel a refused fetch brings, the form that
// hands a token to Git's credential helper, and the fetch that runs again by itself. The
// served Tarn has a home of its own, so the helper's file never touches this machine's.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const USER = 'ana';
const TOKEN = 'tok-3141';

let home: string;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
let gitServer: Server;
let gitOrigin: string;
let fixtures: RepoFixture[] = [];
let nextFolder = '';
let problems: string[] = [];
/** The repositories' parent folder the HTTP server exports. */
let projectRoot = '';

/** Answers one request with `git http-backend` run as a CGI program. */
function runBackend(req: IncomingMessage, res: ServerResponse): void {
  const url = new URL(req.url ?? '/', 'http://127.0.0.1');
  const child = spawn('git', ['http-backend'], {
    env: {
      PATH: process.env.PATH,
      GIT_PROJECT_ROOT: projectRoot,
      GIT_HTTP_EXPORT_ALL: '1',
      GIT_CONFIG_NOSYSTEM: '1',
      HOME: projectRoot,
      REQUEST_METHOD: req.method ?? 'GET',
      PATH_INFO: decodeURIComponent(url.pathname),
      QUERY_STRING: url.search.slice(1),
      CONTENT_TYPE: req.headers['content-type'] ?? '',
      REMOTE_USER: USER,
      REMOTE_ADDR: '127.0.0.1',
      ...(req.headers['content-encoding'] ? { HTTP_CONTENT_ENCODING: req.headers['content-encoding'] } : {}),
      ...(req.headers['git-protocol'] ? { GIT_PROTOCOL: String(req.headers['git-protocol']) } : {}),
    },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  req.pipe(child.stdin);
  const chunks: Buffer[] = [];
  child.stdout.on('data', (chunk: Buffer) => chunks.push(chunk));
  child.on('close', () => {
    const out = Buffer.concat(chunks);
    const split = out.indexOf('\r\n\r\n');
    const headerEnd = split >= 0 ? split : out.indexOf('\n\n');
    const gap = split >= 0 ? 4 : 2;
    let status = 200;
    for (const line of out.subarray(0, headerEnd).toString('latin1').split(/\r?\n/)) {
      const colon = line.indexOf(':');
      if (colon < 0) continue;
      const name = line.slice(0, colon).trim();
      const value = line.slice(colon + 1).trim();
      if (name.toLowerCase() === 'status') status = Number.parseInt(value, 10);
      else res.setHeader(name, value);
    }
    res.statusCode = status;
    res.end(out.subarray(headerEnd + gap));
  });
}

const EXPECTED_AUTH = `Basic ${Buffer.from(`${USER}:${TOKEN}`).toString('base64')}`;
const SSO_REFUSAL =
  "The 'acme' organization has enabled or enforced SAML SSO. To access this repository, authorize your session first.";

/**
 * How the server admits a request: by Basic credentials, or (for single sign-on) once the
 * test has marked the session authorized, refusing with the organization's message until then.
 */
let admission: { kind: 'basic' } | { kind: 'sso'; authorized: boolean } = { kind: 'basic' };

function admitted(req: IncomingMessage, res: ServerResponse): boolean {
  if (admission.kind === 'sso') {
    if (admission.authorized) return true;
    res.writeHead(403, { 'Content-Type': 'text/plain' }).end(`${SSO_REFUSAL}\n`);
    return false;
  }
  if (req.headers.authorization === EXPECTED_AUTH) return true;
  res.writeHead(401, { 'WWW-Authenticate': 'Basic realm="tarn-test"' }).end('Sign in first');
  return false;
}

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  home = mkdtempSync('/var/tmp/tarn-signin-home-');
  const gitconfig = join(home, '.gitconfig');
  writeFileSync(gitconfig, '[credential]\n\thelper = store\n[pull]\n\trebase = false\n');
  gitServer = createServer((req, res) => {
    if (admitted(req, res)) runBackend(req, res);
  });
  await new Promise<void>((done) => gitServer.listen(0, '127.0.0.1', done));
  gitOrigin = `http://127.0.0.1:${(gitServer.address() as AddressInfo).port}`;
  tarn = await serveTarn(undefined, {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    GIT_CONFIG_GLOBAL: gitconfig,
    GIT_CONFIG_NOSYSTEM: '1',
    GIT_ASKPASS: '',
    SSH_ASKPASS: '',
  });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  await new Promise((done) => gitServer?.close(done));
  rmSync(home, { recursive: true, force: true });
});

beforeEach(async () => {
  problems = [];
  admission = { kind: 'basic' };
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1360, height: 860 });
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') void dialog.accept(nextFolder);
    else void dialog.accept();
  });
  await page.goto(tarn.address);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
});

afterEach(async () => {
  expect(problems).toEqual([]);
  await page.close();
  for (const fixture of fixtures) fixture.remove();
  fixtures = [];
});

function repository(): RepoFixture {
  const fixture = makeRepoFixture();
  git(fixture.work, 'config', 'user.name', 'Test Author');
  git(fixture.work, 'config', 'user.email', 'author@example.com');
  fixtures.push(fixture);
  return fixture;
}

async function open(folder: string): Promise<void> {
  nextFolder = folder;
  await page.getByRole('button', { name: 'Open repository' }).click();
  await page.getByTestId('commit-row').first().waitFor();
}

const toolbarButton = (op: 'fetch' | 'push') => page.getByTestId(`toolbar-${op}`);
const strip = () => page.getByTestId('remote-strip');
const panel = () => page.getByTestId('remote-help');
const shot = (name: string) => page.screenshot({ path: resolve(SCREENSHOTS, name) });

describe('signing in to a remote through tarn serve', () => {
  it('explains a refused fetch, stores a token and fetches again by itself', async () => {
    const fixture = repository();
    projectRoot = fixture.root;
    git(fixture.work, 'remote', 'set-url', 'origin', `${gitOrigin}/remote.git`);
    fixture.write(fixture.other, 'news.txt', 'from elsewhere\n');
    fixture.commitAll(fixture.other, 'News from elsewhere');
    git(fixture.other, 'push', '-q', 'origin', 'HEAD:main');
    const news = git(fixture.other, 'rev-parse', 'HEAD');

    await open(fixture.work);
    await toolbarButton('fetch').click();

    await panel().waitFor();
    // The core names the host without its port.
    const host = new URL(gitOrigin).hostname;
    expect(await panel().getByRole('heading').textContent()).toBe('Sign-in required');
    expect(await panel().textContent()).toContain(
      `Git couldn't sign in to origin (${host}): it needs credentials, or the ones it has were refused. Nothing was fetched.`,
    );
    expect(await panel().textContent()).toContain('Enter your username and a token (or password):');
    expect(await panel().getByTestId('terminal-command').textContent()).toBe(`cd "${fixture.work}" && git fetch`);
    await shot('remote-help-auth.png');

    // Escape only closes the panel: the strip stays.
    await page.keyboard.press('Escape');
    await panel().waitFor({ state: 'detached' });
    await expect.poll(() => strip().textContent()).toContain(`Fetch didn't go through · couldn't sign in to ${host}`);
    await strip().getByRole('button', { name: 'How to fix' }).click();

    const form = panel().getByTestId('credential-form');
    const signIn = form.getByRole('button', { name: 'Sign in' });
    expect(await signIn.isDisabled()).toBe(true);
    await form.getByLabel('Username').fill(USER);
    await form.getByLabel('Token or password').fill('wrong');
    await signIn.click();
    await expect
      .poll(() => form.getByRole('alert').textContent())
      .toBe("The remote didn't accept those credentials. Check the username and that the token can read and write repositories.");

    await form.getByLabel('Token or password').fill(TOKEN);
    await shot('remote-credential-form.png');
    await signIn.click();

    // No further click: the stored token is checked and the fetch runs again.
    await panel().waitFor({ state: 'detached' });
    await page.getByTestId('toast').filter({ hasText: 'Signed in' }).waitFor();
    await page.getByTestId('toast').filter({ hasText: 'Fetched' }).waitFor();
    await expect.poll(() => git(fixture.work, 'rev-parse', 'origin/main')).toBe(news);
    expect(await strip().count()).toBe(0);
    expect(readFileSync(join(home, '.git-credentials'), 'utf8')).toContain(`${USER}:${TOKEN}@127.0.0.1`);
  });

  it('offers "Pull, then push" when the remote has newer commits', async () => {
    const fixture = repository();
    fixture.write(fixture.other, 'theirs.txt', 'theirs\n');
    fixture.commitAll(fixture.other, 'Theirs');
    git(fixture.other, 'push', '-q', 'origin', 'HEAD:main');
    fixture.write(fixture.work, 'mine.txt', 'mine\n');
    fixture.commitAll(fixture.work, 'Mine');

    await open(fixture.work);
    await toolbarButton('push').click();

    await panel().waitFor();
    expect(await panel().getByRole('heading').textContent()).toBe('The remote has newer commits');
    expect(await panel().textContent()).toContain(
      'Someone pushed to main before you. Pull their changes, then push again. Nothing was pushed: your commits are safe on this computer.',
    );
    await shot('remote-help-behind.png');

    await panel().getByRole('button', { name: 'Close' }).click();
    await expect.poll(() => strip().textContent()).toContain("Push didn't go through · the remote has newer commits");
    await strip().getByRole('button', { name: 'Pull, then push' }).click();

    await expect
      .poll(() => page.getByTestId('toast').allTextContents(), { timeout: 30_000 })
      .toEqual(expect.arrayContaining([expect.stringContaining('Pushed')]));
    expect(git(fixture.remote, 'rev-parse', 'main')).toBe(git(fixture.work, 'rev-parse', 'HEAD'));
    await expect.poll(() => strip().count()).toBe(0);
  });

  it('waits while the user signs in elsewhere, then fetches again by itself', async () => {
    const fixture = repository();
    projectRoot = fixture.root;
    git(fixture.work, 'remote', 'set-url', 'origin', `${gitOrigin}/remote.git`);
    fixture.write(fixture.other, 'news.txt', 'from elsewhere\n');
    fixture.commitAll(fixture.other, 'News from elsewhere');
    git(fixture.other, 'push', '-q', 'origin', 'HEAD:main');
    const news = git(fixture.other, 'rev-parse', 'HEAD');
    admission = { kind: 'sso', authorized: false };
    const host = new URL(gitOrigin).hostname;

    await open(fixture.work);
    await toolbarButton('fetch').click();
    await panel().waitFor();
    expect(await panel().getByRole('heading').textContent()).toBe('Single sign-on required');

    // The browser face opens the sign-in page in a tab of its own; the watcher starts waiting.
    const signInTab = browser.context.waitForEvent('page');
    await panel().getByRole('button', { name: `Sign in to ${host}` }).click();
    await (await signInTab).close();
    await expect.poll(() => panel().textContent()).toContain('Finish signing in in the Tarn window');

    await page.keyboard.press('Escape');
    await panel().waitFor({ state: 'detached' });
    await expect
      .poll(() => strip().textContent())
      .toContain(`Finish signing in in the Tarn window · Tarn will fetch again as soon as ${host} lets you in.`);
    expect(await strip().getByRole('button', { name: 'Stop waiting' }).count()).toBe(1);
    await shot('remote-strip-waiting.png');

    // Access is granted outside Tarn: the watcher's next check finds it and the fetch runs again.
    admission = { kind: 'sso', authorized: true };
    await page.getByTestId('toast').filter({ hasText: 'Signed in' }).waitFor({ timeout: 15_000 });
    await expect.poll(() => git(fixture.work, 'rev-parse', 'origin/main'), { timeout: 15_000 }).toBe(news);
    await expect.poll(() => strip().count()).toBe(0);
  });
});
