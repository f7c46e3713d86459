import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
// For the type of `window.__TARN_SHELL__` in the functions run in the page.
import type {} from '../../ui/shell/shell-bridge';
import {
  descendants,
  isRunning,
  startDriver,
  waitFor,
  WebDriverSession,
  type ProcessInfo,
  type RunningDriver,
} from './webdriver';

const ROOT = resolve(__dirname, '../..');
const TARN_BINARY = process.env.TARN_BINARY ?? join(ROOT, 'build/cmake/tarn');
const SCREENSHOTS = join(ROOT, 'build/screenshots');
const OWN_PAGE = 'tarn://app/index.html';
const KEY_REFUSAL = "The call was refused: it did not carry this launch's key.";
const PAGE_REFUSAL = "The call was refused: it did not come from Tarn's own page.";

let driver: RunningDriver;
let session: WebDriverSession | undefined;
let startFolder: string;
// The program and WebKit's processes, as seen while the window was up.
let windowProcesses: ProcessInfo[] = [];

beforeAll(async () => {
  if (!existsSync(TARN_BINARY)) throw new Error(`${TARN_BINARY} is missing: build the program first.`);
  startFolder = realpathSync(mkdtempSync(join(tmpdir(), 'tarn-start-')));
  driver = await startDriver();
  session = await WebDriverSession.create(driver.base, {
    alwaysMatch: {
      'webkitgtk:browserOptions': { binary: TARN_BINARY, args: ['--automation', startFolder] },
    },
  });
});

afterAll(async () => {
  // Only reached with work left when a test failed half-way.
  await session?.end().catch(() => null);
  await driver?.stop();
  rmSync(startFolder, { recursive: true, force: true });
});

/** Posts a raw message to the page's handler, bypassing the shell object. */
function postRaw(message: unknown): Promise<unknown> {
  const handlers = (window as unknown as { webkit: { messageHandlers: Record<string, { postMessage(m: unknown): Promise<unknown> }> } })
    .webkit.messageHandlers;
  return handlers.tarn.postMessage(message);
}

describe('the desktop window', () => {
  it('starts blank, where the page gets no bridge and the handler refuses it', async () => {
    const s = session!;
    expect(await s.url()).toBe('about:blank');
    expect(await s.run(async () => typeof window.__TARN_SHELL__)).toEqual({ ok: true, value: 'undefined' });
    const message = JSON.stringify({ key: 'x', call: { op: 'startFolder' } });
    expect(await s.run(postRaw, message)).toEqual({ ok: true, value: { ok: false, error: PAGE_REFUSAL } });
  });

  it('shows the interface, whose version arrives through the keyed bridge', async () => {
    const s = session!;
    await s.navigate(OWN_PAGE);
    // The start folder opens as a tab; the welcome screen of a new tab shows the version.
    await waitFor('the new-tab button', async () => {
      const clicked = await s.run(async () => {
        const button = document.querySelector<HTMLButtonElement>('button[aria-label="New tab"]');
        button?.click();
        return button !== null;
      });
      return clicked.ok && clicked.value === true ? true : undefined;
    });
    const version = await waitFor('the version on the page', async () => {
      const text = await s.text('[data-testid="app-version"]');
      return text === '' ? undefined : text;
    });
    expect(version).toBe('0.2.0');
    windowProcesses = descendants(driver.process.pid!);

    // The demonstration backend would answer these too; only the core knows this sentence
    // and the folder given on the command line.
    expect(await s.run(() => window.__TARN_SHELL__!.invoke('app_version', {}))).toEqual({ ok: true, value: '0.2.0' });
    expect(await s.run(() => window.__TARN_SHELL__!.invoke('no_such_command', {}))).toEqual({
      ok: false,
      error: 'Unknown command: no_such_command',
    });
    expect(await s.run(() => window.__TARN_SHELL__!.startFolder())).toEqual({ ok: true, value: startFolder });
  });

  it('refuses every message that does not carry this launch key', async () => {
    const s = session!;
    const cases: Array<[string, unknown]> = [
      ['no key', JSON.stringify({ call: { op: 'invoke', cmd: 'app_version', args: {} } })],
      ['a wrong key', JSON.stringify({ key: '00000000000000000000', call: { op: 'invoke', cmd: 'app_version', args: {} } })],
      ['a key of another type', JSON.stringify({ key: 0, call: { op: 'startFolder' } })],
      ['not JSON text', 'app_version'],
      ['an object instead of text', { call: { op: 'startFolder' } }],
    ];
    for (const [name, message] of cases) {
      expect(await s.run(postRaw, message), name).toEqual({ ok: true, value: { ok: false, error: KEY_REFUSAL } });
    }
    // The shell cannot be swapped for one that would see the calls.
    const replaced = await s.run(async () => {
      try {
        (window as { __TARN_SHELL__?: unknown }).__TARN_SHELL__ = { invoke: () => Promise.resolve('stolen') };
      } catch {
        // strict-mode assignment to a fixed property throws
      }
      return window.__TARN_SHELL__!.invoke('app_version', {});
    });
    expect(replaced).toEqual({ ok: true, value: '0.2.0' });
  });

  it('serves its page with a policy that blocks inline scripts', async () => {
    const ran = await session!.run(async () => {
      const refused = new Promise<string>((done) =>
        document.addEventListener('securitypolicyviolation', (e) => done(`${e.effectiveDirective} ${e.blockedURI}`), { once: true }),
      );
      const script = document.createElement('script');
      script.textContent = 'window.__inlineRan = true;';
      document.head.append(script);
      return { refused: await refused, ran: (window as { __inlineRan?: boolean }).__inlineRan === true };
    });
    expect(ran).toEqual({ ok: true, value: { refused: 'script-src-elem inline', ran: false } });
  });

  it('stays on its own page when the page tries to leave it', async () => {
    const s = session!;
    for (const target of ['file:///etc/hostname', 'data:text/html,elsewhere', 'tarn-other://app/index.html']) {
      const asked = await s.run(async (url: string) => {
        window.location.assign(url);
        // The navigation asks the program in the page's next task; a call made after that is
        // answered after the program has decided on the navigation.
        await new Promise((r) => setTimeout(r));
        return window.__TARN_SHELL__!.invoke('app_version', {});
      }, target);
      expect(asked, target).toEqual({ ok: true, value: '0.2.0' });
      // The driver waits for a navigation under way before it answers.
      expect(await s.url(), target).toBe(OWN_PAGE);
    }
  });

  it('opens at 1360 × 860 and saves a screenshot of it', async () => {
    const s = session!;
    expect(await s.command('GET', '/window/rect')).toMatchObject({ width: 1360, height: 860 });
    const png = await s.screenshot();
    mkdirSync(SCREENSHOTS, { recursive: true });
    writeFileSync(join(SCREENSHOTS, 'desktop-window.png'), png);
    expect(png.subarray(1, 4).toString('latin1')).toBe('PNG');
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([1360, 860]);
  });

  it('refuses to become smaller than 680 × 480', async () => {
    const s = session!;
    await s.command('POST', '/window/rect', { width: 400, height: 300 });
    expect(await s.command('GET', '/window/rect')).toMatchObject({ width: 680, height: 480 });
    await s.command('POST', '/window/rect', { width: 1360, height: 860 });
  });

  it('leaves no process behind when the session ends', async () => {
    expect(windowProcesses.some((p) => p.command.startsWith(TARN_BINARY))).toBe(true);
    expect(windowProcesses.some((p) => p.command.includes('WebKitWebProcess'))).toBe(true);
    await session!.end();
    session = undefined;
    await waitFor('the window processes to end', async () =>
      windowProcesses.every((p) => !isRunning(p.pid)) ? true : undefined,
    );
    const driverPid = driver.process.pid!;
    await driver.stop();
    expect(isRunning(driverPid)).toBe(false);
    expect(windowProcesses.filter((p) => isRunning(p.pid))).toEqual([]);
  });
});
