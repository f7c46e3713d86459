import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { createServer, request } from 'node:http';
import { resolve } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { git, makeRepoFixture, type RepoFixture } from './git-fixture';
import { serveTarn, TARN_BINARY, type ServedTarn } from './tarn-serve';

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

let tarn: ServedTarn;
let browser: ChromiumSession;
let fixture: RepoFixture;

beforeAll(async () => {
  fixture = makeRepoFixture();
  tarn = await serveTarn(fixture.work);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await tarn?.stop();
  fixture?.remove();
});

/** A raw request, so that the Host header can be chosen freely. */
function rawRequest(path: string, init: { method?: string; headers?: Record<string, string>; body?: string }) {
  const url = new URL(tarn.origin);
  return new Promise<{ status: number; body: string; headers: Record<string, unknown> }>((done, fail) => {
    const req = request(
      { host: url.hostname, port: url.port, path, method: init.method ?? 'GET', headers: init.headers },
      (res) => {
        let body = '';
        res.on('data', (chunk) => (body += chunk));
        res.on('end', () => done({ status: res.statusCode ?? 0, body, headers: res.headers }));
      },
    );
    req.on('error', fail);
    req.end(init.body);
  });
}

/** A GET whose body is kept as bytes. */
function bytesRequest(path: string, headers: Record<string, string>) {
  const url = new URL(tarn.origin);
  return new Promise<{ status: number; body: Buffer; headers: Record<string, unknown> }>((done, fail) => {
    const req = request({ host: url.hostname, port: url.port, path, headers: { Host: url.host, ...headers } }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (chunk: Buffer) => chunks.push(chunk));
      res.on('end', () =>
        done({ status: res.statusCode ?? 0, body: Buffer.concat(chunks), headers: res.headers }),
      );
    });
    req.on('error', fail);
    req.end();
  });
}

describe('tarn serve', () => {
  it('prints a loopback address with a 20-character key', () => {
    expect(tarn.address).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/#key=/);
    expect(tarn.key).toHaveLength(20);
  });

  it('keeps its port to itself: a second launch on it fails instead of sharing it', () => {
    const port = new URL(tarn.origin).port;
    const second = spawnSync(TARN_BINARY, ['serve', '--port', port], { encoding: 'utf8', timeout: 10_000 });
    expect([second.status, second.stderr.trim()]).toEqual([1, `Tarn could not listen on 127.0.0.1:${port}.`]);
  });

  it('serves the page, which shows the version through the real bridge and opens the start folder', async () => {
    const page = await browser.context.newPage();
    const problems: string[] = [];
    page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    page.on('pageerror', (e) => problems.push(String(e)));
    await page.goto(tarn.address);
    // The start folder opens as a tab; a core without the repository commands says so in a toast.
    await expect
      .poll(async () => {
        const title = await page.getByTestId('tab').first().getAttribute('title');
        if (title === fixture.work) return 'tab';
        const toasts = await page.getByTestId('toast').allTextContents();
        const refused = toasts.some((t) => t.includes("Couldn't open repository") && t.includes('Unknown command: open_repo'));
        return refused ? 'refused by this core' : 'waiting';
      })
      .toMatch(/^(tab|refused by this core)$/);
    // The welcome screen of a new tab shows the version the core reports.
    await page.getByRole('button', { name: 'New tab' }).click();
    await expect.poll(() => page.getByTestId('app-version').textContent()).toBe('0.2.0');
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.screenshot({ path: resolve(SCREENSHOTS, 'serve-first-page.png') });
    expect(problems).toEqual([]);
    await page.close();
  });

  it('reads the start folder afresh on each load of the page', async () => {
    // The reads made while one load of the page starts must not answer the next load: a
    // commit made in between shows at the top.
    const page = await browser.context.newPage();
    const newest = () => page.getByTestId('commit-row').first().textContent();
    await page.goto(tarn.address);
    await expect.poll(newest).not.toBeNull();
    git(fixture.work, 'commit', '--allow-empty', '-m', 'Made between two loads');
    await page.reload();
    await expect.poll(newest).toContain('Made between two loads');
    await page.close();
  });

  it('refuses bridge calls without the right key', async () => {
    const call = JSON.stringify({ cmd: 'app_version', args: {} });
    const json = { 'Content-Type': 'application/json' };
    const missing = await fetch(`${tarn.origin}/api/invoke`, { method: 'POST', headers: json, body: call });
    expect(missing.status).toBe(403);
    expect(typeof (await missing.json())).toBe('string');
    const wrong = await fetch(`${tarn.origin}/api/invoke`, {
      method: 'POST',
      headers: { ...json, 'X-Tarn-Key': 'x'.repeat(20) },
      body: call,
    });
    expect(wrong.status).toBe(403);
    // A key that only percent-decoding would turn into this launch's key is not it.
    const encoded = [...new TextEncoder().encode(tarn.key)].map((b) => `%${b.toString(16).padStart(2, '0')}`).join('');
    const decodedToTheKey = await fetch(`${tarn.origin}/api/invoke`, {
      method: 'POST',
      headers: { ...json, 'X-Tarn-Key': encoded },
      body: call,
    });
    expect(decodedToTheKey.status).toBe(403);
    expect(await decodedToTheKey.json()).toBe("The call was refused: it did not carry this launch's key.");
    const right = await fetch(`${tarn.origin}/api/invoke`, {
      method: 'POST',
      headers: { ...json, 'X-Tarn-Key': tarn.key },
      body: call,
    });
    expect(await right.json()).toEqual({ ok: true, value: '0.2.0' });
  });

  it('answers a refused command with its sentence as the error value', async () => {
    const answer = await fetch(`${tarn.origin}/api/invoke`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tarn-Key': tarn.key },
      body: JSON.stringify({ cmd: 'no_such_command', args: {} }),
    });
    expect(await answer.json()).toEqual({ ok: false, error: 'Unknown command: no_such_command' });
  });

  it('refuses a foreign Host header and sends a same-origin policy', async () => {
    const port = new URL(tarn.origin).port;
    const rebound = await rawRequest('/', { headers: { Host: `evil.example:${port}` } });
    expect(rebound.status).toBe(403);
    const keyed = await rawRequest('/api/invoke', {
      method: 'POST',
      headers: { Host: `attacker.test:${port}`, 'X-Tarn-Key': tarn.key, 'Content-Type': 'application/json' },
      body: JSON.stringify({ cmd: 'app_version', args: {} }),
    });
    expect(keyed.status).toBe(403);
    const page = await rawRequest('/', { headers: { Host: `127.0.0.1:${port}` } });
    expect(page.status).toBe(200);
    expect(String(page.headers['content-security-policy'])).toContain("default-src 'self'");
    expect(page.body).not.toContain(tarn.key);
  });

  it('sends the forms of the assets stored at build time, and lets hashed ones be kept', async () => {
    const page = await bytesRequest('/', {});
    expect(page.status).toBe(200);
    expect(page.headers['cache-control']).toBe('no-store');
    const script = /src="\.\/(assets\/main-[^"]+\.js)"/.exec(page.body.toString())?.[1];
    expect(script).toBeDefined();

    const plain = await bytesRequest(`/${script}`, {});
    expect(plain.status).toBe(200);
    expect(plain.headers['content-encoding']).toBeUndefined();
    expect(plain.headers['vary']).toBe('Accept-Encoding');
    expect(plain.headers['cache-control']).toBe('public, max-age=31536000, immutable');
    expect(plain.body.length).toBeGreaterThan(10_000);

    const brotli = await bytesRequest(`/${script}`, { 'Accept-Encoding': 'gzip, deflate, br' });
    expect(brotli.headers['content-encoding']).toBe('br');
    expect(brotli.headers['vary']).toBe('Accept-Encoding');
    expect(brotli.headers['cache-control']).toBe('public, max-age=31536000, immutable');
    expect(brotliDecompressSync(brotli.body).equals(plain.body)).toBe(true);
    const gzip = await bytesRequest(`/${script}`, { 'Accept-Encoding': 'gzip' });
    expect(gzip.headers['content-encoding']).toBe('gzip');
    expect(gunzipSync(gzip.body).equals(plain.body)).toBe(true);
    const refused = await bytesRequest(`/${script}`, { 'Accept-Encoding': 'br;q=0, gzip;q=0' });
    expect(refused.headers['content-encoding']).toBeUndefined();
    expect(refused.body.equals(plain.body)).toBe(true);

    // The very bytes the build stored: compressing as asked would cost a third of a second for
    // this script, and give other bytes.
    expect(brotli.body.equals(readFileSync(resolve(__dirname, '../../build/ui-dist', `${script}.br`)))).toBe(true);

    const compressedPage = await bytesRequest('/', { 'Accept-Encoding': 'br' });
    expect(compressedPage.headers['content-encoding']).toBe('br');
    expect(compressedPage.headers['cache-control']).toBe('no-store');
    expect(brotliDecompressSync(compressedPage.body).equals(page.body)).toBe(true);
  });

  it("sends the page's calls over the bridge's WebSocket, which another site's page cannot open", async () => {
    const channel = await fetch(`${tarn.origin}/api/shell`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tarn-Key': tarn.key },
      body: JSON.stringify({ op: 'channel' }),
    });
    const { port } = ((await channel.json()) as { value: { port: number } }).value;
    const policy = (await fetch(tarn.origin)).headers.get('content-security-policy');
    expect(policy).toContain(`connect-src 'self' ws://127.0.0.1:${port} ws://localhost:${port};`);

    const page = await browser.context.newPage();
    const answers: string[] = [];
    page.on('websocket', (socket) => {
      expect(socket.url()).toBe(`ws://127.0.0.1:${port}/`);
      socket.on('framereceived', (frame) => answers.push(String(frame.payload)));
    });
    await page.goto(tarn.address);
    await expect.poll(() => answers.includes('{"ready":true}')).toBe(true);
    // Calls made before the socket was ready went by HTTP; this one goes over it.
    expect(await page.evaluate(() => window.__TARN_SHELL__!.invoke('app_version', {}))).toBe('0.2.0');
    expect(answers.some((a) => /^\{"id":\d+,"ok":true,"value":"0\.2\.0"\}$/.test(a))).toBe(true);
    await page.close();

    const site = createServer((_req, res) => res.end('<!doctype html><title>another site</title>'));
    await new Promise<void>((done) => site.listen(0, '127.0.0.1', done));
    try {
      const foreign = await browser.context.newPage();
      await foreign.goto(`http://127.0.0.1:${(site.address() as { port: number }).port}/`);
      const outcome = await foreign.evaluate(
        (port) =>
          new Promise<string>((done) => {
            const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
            socket.onopen = () => done('opened');
            socket.onclose = () => done('refused');
          }),
        port,
      );
      expect(outcome).toBe('refused');
      await foreign.close();
    } finally {
      site.close();
    }
  });
});
