import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git, gitStatus, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// The offer to speed up a slow history, through `tarn serve` in Chromium on a real
// repository: offered, started, cancelled mid-write, refused with a reason, and at last
// written, after which History reads again and the offer is gone. Any read counts as slow
// here: the page's stored line is 0 ms.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const OFFER = "This repository's history can load faster.";

let fixture: RepoFixture;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;
let problems: string[];
let heldObject: string;
let heldBytes: Buffer;

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  fixture = makeRepoFixture();
  const { work, write, commitAll } = fixture;
  for (let i = 1; i <= 4; i++) {
    write(work, 'steps.txt', `step ${i}\n`);
    commitAll(work, `Step ${i}`);
  }
  // The tree of an older commit becomes a FIFO where its loose object was: Git computes the
  // changed paths of the commits before it, reports them, and then waits to open it, so the
  // write is under way for as long as the test needs. History never reads that tree.
  const tree = git(work, 'rev-parse', 'main~2^{tree}');
  heldObject = join(work, '.git/objects', tree.slice(0, 2), tree.slice(2));
  heldBytes = readFileSync(heldObject);
  rmSync(heldObject);
  execFileSync('mkfifo', [heldObject]);

  tarn = await serveTarn();
  browser = await launchChromium();
  page = await browser.context.newPage();
  problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') void dialog.accept(work);
    else void dialog.accept();
  });
  await page.addInitScript(() => localStorage.setItem('tarn.slowLogReadMs', '0'));
  await page.goto(tarn.address);
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  fixture?.remove();
});

const strip = () => page.getByTestId('speedup-strip');
const toast = (title: string) => page.getByTestId('toast').filter({ hasText: title });
const shot = (name: string) => page.screenshot({ path: join(SCREENSHOTS, name) });
const infoEntries = () => {
  const info = join(fixture.work, '.git/objects/info');
  return existsSync(info) ? readdirSync(info, { recursive: true }).map(String).sort() : [];
};

it('offers a faster history, shows the write, and reads the history again once it is written', async () => {
  await page.getByRole('button', { name: 'Open repository' }).click();
  await expect.poll(() => strip().textContent()).toContain(OFFER);
  await shot('history-speedup-offer.png');

  await strip().getByRole('button', { name: 'Speed up' }).click();
  await expect.poll(() => page.getByTestId('speedup-progress').textContent()).toMatch(
    /^Computing commit changed paths Bloom filters · \d+%$/,
  );
  await shot('history-speedup-progress.png');

  await strip().getByRole('button', { name: 'Cancel' }).click();
  await strip().getByRole('button', { name: 'Speed up' }).waitFor();
  expect(await page.getByTestId('toast').count()).toBe(0);
  expect(infoEntries()).toEqual([]);

  writeFileSync(join(fixture.work, '.git/index.lock'), '');
  await strip().getByRole('button', { name: 'Speed up' }).click();
  await expect
    .poll(() => toast("Couldn't speed up the history").textContent())
    .toContain('Another Git program is working in this repository.');
  await expect.poll(() => strip().textContent()).toContain(OFFER);
  await shot('history-speedup-failed.png');
  rmSync(join(fixture.work, '.git/index.lock'));

  rmSync(heldObject);
  writeFileSync(heldObject, heldBytes);
  chmodSync(heldObject, 0o444);
  fixture.write(fixture.work, 'later.txt', 'later\n');
  fixture.commitAll(fixture.work, 'Made while History waited');
  await strip().getByRole('button', { name: 'Speed up' }).click();
  await strip().waitFor({ state: 'detached' });
  await page.getByTestId('commit-row').filter({ hasText: 'Made while History waited' }).waitFor();
  expect(infoEntries()).toEqual(['commit-graph']);
  expect(gitStatus(fixture.work, 'commit-graph', 'verify')).toBe(0);
  await shot('history-speedup-done.png');
  expect(problems).toEqual([]);
});
