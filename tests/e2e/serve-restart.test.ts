import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { makeRepoFixture, type RepoFixture } from './git-fixture';
import { TARN_BINARY } from './tarn-serve';

// `tarn serve` as a user starts it, without --port: a restart must come back on the same address,
// where the browser kept the page's tabs and drafts.
let browser: ChromiumSession;
let fixture: RepoFixture;
let running: ChildProcess | null = null;

async function serveOnUsualPort(folder?: string): Promise<string> {
  const child = spawn(TARN_BINARY, ['serve', ...(folder ? [folder] : [])], { stdio: ['ignore', 'pipe', 'inherit'] });
  running = child;
  const lines = createInterface({ input: child.stdout! });
  return new Promise<string>((done, fail) => {
    child.once('exit', (code) => fail(new Error(`tarn serve exited with ${code}`)));
    lines.once('line', done);
  });
}

function stop(): Promise<void> {
  const child = running;
  running = null;
  return new Promise<void>((done) => {
    if (!child || child.exitCode !== null) return done();
    child.once('exit', () => done());
    child.kill('SIGTERM');
  });
}

beforeAll(async () => {
  fixture = makeRepoFixture();
  fixture.write(fixture.work, 'a.txt', 'changed\n');
  browser = await launchChromium();
});

afterAll(async () => {
  await stop();
  await browser?.close();
  fixture?.remove();
});

describe('tarn serve restarted without --port', () => {
  it('comes back on the same port, and the page reloads itself for the new key and finds its tab and draft', async () => {
    const first = await serveOnUsualPort(fixture.work);
    expect(new URL(first).port).toBe(String(47000 + ((process.getuid?.() ?? 0) % 1000)));
    const page = await browser.context.newPage();
    await page.goto(first);
    await page.getByTestId('commit-row').first().waitFor();
    await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
    await page.getByTestId('commit-message').fill('Kept across restarts');
    await stop();

    const second = await serveOnUsualPort();
    expect(new URL(second).origin).toBe(new URL(first).origin);
    expect(second).not.toBe(first);
    // Only the fragment differs: without a reload of its own the page would keep the old key.
    const reloaded = page.waitForEvent('load');
    await page.goto(second);
    await reloaded;
    await page.getByTestId('commit-row').first().waitFor();
    await page.getByTestId('sidebar-full').getByRole('button', { name: /^Changes/ }).click();
    await expect.poll(() => page.getByTestId('commit-message').inputValue()).toBe('Kept across restarts');
  });
});
