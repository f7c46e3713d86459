import { spawn, type ChildProcess } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { TARN_BINARY } from './tarn-serve';

let tarn: ChildProcess;
let origin: string;
let browser: ChromiumSession;
let site: Server;
let siteOrigin: string;

/** A memory figure of the running `tarn serve`, in KiB, from /proc. */
function memoryKib(field: 'VmRSS' | 'VmHWM'): number {
  const status = readFileSync(`/proc/${tarn.pid}/status`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+)`, 'm').exec(status)?.[1] ?? NaN);
}

beforeAll(async () => {
  // Started here rather than through serveTarn, whose process id stays hidden.
  tarn = spawn(TARN_BINARY, ['serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise<string>((done, fail) => {
    tarn.once('exit', (code) => fail(new Error(`tarn serve exited with ${code}`)));
    createInterface({ input: tarn.stdout! }).once('line', done);
  });
  origin = new URL(address).origin;
  site = createServer((_req, res) => res.end('<!doctype html><title>another site</title>'));
  await new Promise<void>((done) => site.listen(0, '127.0.0.1', done));
  siteOrigin = `http://127.0.0.1:${(site.address() as { port: number }).port}`;
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  site?.close();
  if (tarn && tarn.exitCode === null) {
    const exited = new Promise((done) => tarn.once('exit', done));
    tarn.kill('SIGTERM');
    await exited;
  }
});

describe('tarn serve against another site', () => {
  it("drops unread the large body that another site's page posts as text without asking", async () => {
    const before = memoryKib('VmRSS');
    const page = await browser.context.newPage();
    await page.goto(siteOrigin);
    // A no-cors request needs no permission from the server; its answer stays hidden from the page.
    await page.evaluate(async (target) => {
      const body = new Blob([new Uint8Array(256 * 1024 * 1024)]);
      await fetch(target, { method: 'POST', mode: 'no-cors', headers: { 'Content-Type': 'text/plain' }, body }).catch(
        () => undefined,
      );
    }, `${origin}/api/invoke`);
    await page.close();
    expect(memoryKib('VmHWM') - before).toBeLessThan(32 * 1024);
  });
});
