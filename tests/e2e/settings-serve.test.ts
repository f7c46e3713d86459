import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { startFakeAiServer, type FakeAiServer } from './fake-ai-server';
import { makeRepoFixture, type RepoFixture } from './git-fixture';
import { startKeyringSession, type KeyringSession } from './keyring-session';
import { serveTarn, type ServedTarn } from './tarn-serve';

// The settings dialog through `tarn serve` on a real repository, with AI keys
// in a private Secret Service and a local OpenAI-compatible server.

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const KEY = 'sk-local-test';

let fixture: RepoFixture;
let keyring: KeyringSession;
let models: FakeAiServer;
let tarn: ServedTarn;
let browser: ChromiumSession;
let page: Page;

async function call(cmd: string, args: Record<string, unknown>): Promise<{ ok: boolean; value?: unknown; error?: unknown }> {
  const answer = await fetch(`${tarn.origin}/api/invoke`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Tarn-Key': tarn.key },
    body: JSON.stringify({ cmd, args }),
  });
  return (await answer.json()) as { ok: boolean; value?: unknown; error?: unknown };
}

async function openSettings(): Promise<void> {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await expect.poll(() => page.getByRole('dialog', { name: 'Settings' }).isVisible()).toBe(true);
}

async function rootStyle(property: string): Promise<string> {
  return page.evaluate((name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim(), property);
}

async function screenshot(name: string): Promise<void> {
  mkdirSync(SCREENSHOTS, { recursive: true });
  await page.screenshot({ path: join(SCREENSHOTS, name) });
}

beforeAll(async () => {
  fixture = makeRepoFixture();
  keyring = await startKeyringSession();
  models = await startFakeAiServer(['local-b', 'local-a'], ' OK \n');
  tarn = await serveTarn(fixture.work, keyring.env);
  browser = await launchChromium();
  page = await browser.context.newPage();
  page.on('dialog', (dialog) => void dialog.accept());
  await page.goto(tarn.address);
  await page.getByText('First commit').first().waitFor();
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  await models?.stop();
  await keyring?.stop();
  fixture?.remove();
});

describe('appearance', () => {
  it('applies a new accent and interface font at once and keeps them in the stored settings', async () => {
    await openSettings();
    await screenshot('settings-appearance.png');
    await page.getByRole('radio', { name: 'Cyan' }).click();
    await expect.poll(() => rootStyle('--accent-hue')).toBe('210');

    await page.getByRole('button', { name: /^Typography/ }).click();
    await page.getByRole('radiogroup', { name: 'Interface font' }).getByRole('radio', { name: /Sora/ }).click();
    await expect.poll(() => page.evaluate(() => getComputedStyle(document.body).fontFamily)).toContain('Sora Variable');
    // The bundled face itself, not a fallback, draws the text.
    await expect
      .poll(() => page.evaluate(() => [...document.fonts].some((f) => f.family.includes('Sora') && f.status === 'loaded')))
      .toBe(true);
    await screenshot('settings-typography.png');

    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('tarn.settings') ?? '{}'));
    expect([stored.accent, stored.uiFont]).toEqual(['cyan', 'sora']);
  });

  it('marks the document with each glass style', async () => {
    await page.getByRole('button', { name: /^Appearance/ }).click();
    for (const [label, value] of [
      ['Clear', 'clear'],
      ['Solid', 'solid'],
      ['Frosted', 'frosted'],
    ]) {
      await page.getByRole('radio', { name: label }).click();
      await expect.poll(() => page.evaluate(() => document.documentElement.dataset.glass)).toBe(value);
      await page.keyboard.press('Escape');
      await expect.poll(() => page.getByRole('dialog', { name: 'Settings' }).count()).toBe(0);
      await screenshot(`glass-${value}.png`);
      await openSettings();
    }
  });
});

describe('the AI page', () => {
  it('stores a key in the system keychain, lists models and tests the connection', async () => {
    await page.getByRole('button', { name: /^AI assistant/ }).click();
    await page.getByRole('radio', { name: /Local \/ compatible/ }).click();
    const address = page.getByLabel('Server address');
    await address.fill(models.base);

    await page.getByLabel('API key').fill(`  ${KEY} `);
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expect.poll(() => page.getByText('Saved in your system keychain').isVisible()).toBe(true);
    expect(await call('ai_has_key', { provider: 'compatible' })).toEqual({ ok: true, value: true });

    await page.getByRole('button', { name: 'Load models' }).click();
    const chips = page.getByTestId('model-chips').getByRole('button');
    await expect.poll(() => chips.allTextContents()).toEqual(['local-a', 'local-b']);
    // The stored key, trimmed, went with the request.
    expect(models.requests.find((r) => r.path === '/v1/models')?.authorization).toBe(`Bearer ${KEY}`);

    await chips.first().click();
    await page.getByRole('button', { name: 'Test connection' }).click();
    await expect.poll(() => page.getByTestId('test-verdict').textContent(), { timeout: 30_000 }).toMatch(/^Connected in \d+\.\ds: “OK”$/);
    await screenshot('settings-ai.png');
  });

  it('finds the key again after a restart, and removes it', async () => {
    await tarn.stop();
    tarn = await serveTarn(fixture.work, keyring.env);
    await page.goto(tarn.address);
    await expect.poll(() => page.getByText('First commit').first().isVisible()).toBe(true);
    await openSettings();
    await page.getByRole('button', { name: /^AI assistant/ }).click();
    // A new launch is a new address, whose page storage starts empty: choose the provider again.
    await page.getByRole('radio', { name: /Local \/ compatible/ }).click();
    await expect.poll(() => page.getByText('Saved in your system keychain').isVisible()).toBe(true);

    await page.getByRole('button', { name: 'Remove' }).click();
    await expect.poll(() => page.getByLabel('API key').isVisible()).toBe(true);
    expect(await call('ai_has_key', { provider: 'compatible' })).toEqual({ ok: true, value: false });
  });
});

describe('the remaining pages', () => {
  it('shows Layout and Arrange, with the description column always shown', async () => {
    await page.getByRole('button', { name: /^Layout/ }).click();
    await expect.poll(() => page.getByText('Which side the branch sidebar sits on.').isVisible()).toBe(true);
    await screenshot('settings-layout.png');
    await page.getByRole('button', { name: /^Arrange/ }).click();
    await expect.poll(() => page.getByText('Always shown').isVisible()).toBe(true);
    expect(await page.getByRole('switch', { name: 'Show Description' }).count()).toBe(0);
    await screenshot('settings-arrange.png');
  });

  it('reorders the toolbar by dragging a row past its neighbour', async () => {
    const rows = page.getByRole('list', { name: 'Toolbar' }).getByRole('listitem');
    const fetchRow = rows.filter({ hasText: 'Fetch' });
    const pullRow = rows.filter({ hasText: 'Pull' });
    const from = (await fetchRow.boundingBox())!;
    const past = (await pullRow.boundingBox())!;
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + 40, from.y + from.height / 2 + 10, { steps: 3 });
    await page.mouse.move(from.x + 40, past.y + past.height / 2 + 6, { steps: 5 });
    await page.mouse.up();
    await expect
      .poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('tarn.settings') ?? '{}').toolbar.map((e: { id: string }) => e.id)))
      .toEqual(['branch', 'create', 'search', 'assistant', 'pull', 'fetch', 'push']);
  });
});
