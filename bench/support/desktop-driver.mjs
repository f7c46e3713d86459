// What the desktop window's benchmarks share: WebKitWebDriver's address and its requests, a
// free loopback port for it, and the processes a program started.
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';

export const WEBDRIVER = process.env.TARN_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** One WebDriver request; resolves with its value, or fails with the driver's error. */
export async function wd(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: method === 'POST' ? JSON.stringify(body ?? {}) : undefined,
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

/** A process and every process under it, found through their parents in /proc. */
export function processTree(root) {
  const parentOf = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parentOf.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of parentOf) if (found.has(ppid) && !found.has(pid)) found.add(pid), (grew = true);
  }
  return [...found];
}
