import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
// For the type of `window.__TARN_SHELL__` in the functions run in the page.
import type {} from '../../ui/shell/shell-bridge';
import { startDriver, waitFor, WebDriverSession, type RunningDriver } from './webdriver';

const ROOT = resolve(__dirname, '../..');
const TARN_BINARY = process.env.TARN_BINARY ?? join(ROOT, 'build/cmake/tarn');
const OWN_PAGE = 'tarn://app/index.html';

type AuthEvent = { event: string; url: string | null };

// An outside site on loopback. Its pages report what they can see of the program's bridge,
// and the second one then tries to load the program's own page. The program decides on that
// navigation before it decides on a frame's the page asks for a task later, so once the
// frame has loaded the page knows it stayed, and says so.
const reports: unknown[] = [];
let stayed = false;
const LEAVE = `location.href = 'tarn://app/index.html';
  setTimeout(() => {
    const frame = document.createElement('iframe');
    frame.onload = () => fetch('/stayed', { method: 'POST' });
    frame.src = '/frame';
    document.body.append(frame);
  });`;
const site: Server = createServer((req, res) => {
  if (req.method === 'POST' && req.url === '/report') {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      reports.push(JSON.parse(body));
      res.end();
    });
    return;
  }
  if (req.method === 'POST' && req.url === '/stayed') {
    stayed = true;
    res.end();
    return;
  }
  if (req.url === '/frame') {
    res.end('A frame of the outside page');
    return;
  }
  const leave = req.url === '/second' ? LEAVE : '';
  res.setHeader('Content-Type', 'text/html; charset=utf-8');
  res.end(`<!doctype html><title>${req.url}</title><p>Outside page ${req.url}</p><script>
    const seen = {
      page: location.pathname,
      shell: typeof window.__TARN_SHELL__,
      events: typeof window.__TARN_SHELL_EVENT__,
      handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarn),
    };
    fetch('/report', { method: 'POST', body: JSON.stringify(seen) }).then(() => { ${leave} });
  </script>`);
});

let driver: RunningDriver;
let session: WebDriverSession | undefined;
let origin: string;

beforeAll(async () => {
  if (!existsSync(TARN_BINARY)) throw new Error(`${TARN_BINARY} is missing: build the program first.`);
  await new Promise<void>((done) => site.listen(0, '127.0.0.1', done));
  origin = `http://127.0.0.1:${(site.address() as AddressInfo).port}`;
  driver = await startDriver();
  session = await WebDriverSession.create(driver.base, {
    alwaysMatch: { 'webkitgtk:browserOptions': { binary: TARN_BINARY, args: ['--automation'] } },
  });
  await session.navigate(OWN_PAGE);
  await waitFor('the bridge', async () =>
    (await session!.run(async () => typeof window.__TARN_SHELL__)).ok ? true : undefined,
  );
  await session.run(async () => {
    const seen: unknown[] = [];
    (window as unknown as { authEvents: unknown[] }).authEvents = seen;
    window.__TARN_SHELL__!.listen('auth-window', (payload) => seen.push(payload));
  });
});

afterAll(async () => {
  await session?.end().catch(() => null);
  await driver?.stop();
  await new Promise((done) => site.close(done));
});

function invoke(cmd: string, args: Record<string, unknown>) {
  return session!.run(
    (c: string, a: Record<string, unknown>) => window.__TARN_SHELL__!.invoke(c, a),
    cmd,
    args,
  );
}

async function events(): Promise<AuthEvent[]> {
  const settled = await session!.run(async () => (window as unknown as { authEvents: AuthEvent[] }).authEvents);
  return settled.ok ? (settled.value as AuthEvent[]) : [];
}

function loadedOf(url: string) {
  return waitFor(`a loaded event for ${url}`, async () =>
    (await events()).some((e) => e.event === 'loaded' && e.url === url) ? true : undefined,
  );
}

/** The X window with this title, as `width x height`, from the X server's own list. */
function windowSize(title: string): string | undefined {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const line = tree.split('\n').find((l) => l.includes(`"${title}"`));
  return line?.match(/\s(\d+x\d+)\+/)?.[1];
}

describe('the sign-in window', () => {
  it('refuses an address that is not a web link', async () => {
    for (const url of ['file:///etc/hostname', 'https://', ' https://example.com']) {
      expect(await invoke('open_auth_window', { url, title: null }), url).toEqual({
        ok: false,
        error: "That doesn't look like a web link.",
      });
    }
    expect(await invoke('focus_auth_window', {})).toEqual({ ok: true, value: false });
  });

  it('opens an outside page at 560 × 760 and reports each finished load', async () => {
    expect(await invoke('open_auth_window', { url: `${origin}/first`, title: 'Sign in test' })).toEqual({
      ok: true,
      value: null,
    });
    await loadedOf(`${origin}/first`);
    expect(await waitFor('the window on the X server', async () => windowSize('Sign in test'))).toBe('560x760');
    // Owned by the main window.
    const owner = execFileSync('xprop', ['-name', 'Sign in test', 'WM_TRANSIENT_FOR'], { encoding: 'utf8' });
    expect(owner).toMatch(/^WM_TRANSIENT_FOR\(WINDOW\): window id # 0x[0-9a-f]+/);
    expect(await invoke('focus_auth_window', {})).toEqual({ ok: true, value: true });
  });

  it('navigates the open window on a second call instead of making another', async () => {
    expect(await invoke('open_auth_window', { url: `${origin}/second`, title: 'Second step' })).toEqual({
      ok: true,
      value: null,
    });
    await loadedOf(`${origin}/second`);
    await waitFor('the title to change', async () => (windowSize('Second step') ? true : undefined));
    expect(windowSize('Sign in test')).toBeUndefined();
  });

  it('gives outside pages neither the bridge nor the program’s own pages', async () => {
    await waitFor('both pages to report', async () => (reports.length >= 2 ? true : undefined));
    for (const report of reports) {
      expect(report).toMatchObject({ shell: 'undefined', events: 'undefined', handler: 'undefined' });
    }
    await waitFor('the second page to stay after trying to load tarn://app/', async () => (stayed ? true : undefined));
    expect((await events()).filter((e) => e.url !== null && !e.url.startsWith(origin))).toEqual([]);
  });

  it('closes once, reporting one closed event', async () => {
    expect(await invoke('close_auth_window', {})).toEqual({ ok: true, value: null });
    await waitFor('the closed event', async () =>
      (await events()).some((e) => e.event === 'closed') ? true : undefined,
    );
    // Answered on the program's main loop after everything the close set off there, events included.
    expect(await invoke('focus_auth_window', {})).toEqual({ ok: true, value: false });
    const all = await events();
    expect(all.filter((e) => e.event === 'closed')).toEqual([{ event: 'closed', url: null }]);
    expect(all.map((e) => Object.keys(e))).toEqual(all.map(() => ['event', 'url']));
    expect(await invoke('close_auth_window', {})).toEqual({ ok: true, value: null });
    expect(windowSize('Second step')).toBeUndefined();
  });
});
