import { spawn, type ChildProcess } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';

export const WEBDRIVER = process.env.TARN_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

/** The key WebDriver names a found element under. */
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

/** A free port on the loopback interface, released again for the driver to take. */
export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? done(address.port) : fail(new Error('no port'))));
    });
  });
}

export async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`Timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** What a function run in the page settled with. */
export type Settled = { ok: true; value: unknown } | { ok: false; error: unknown };

/** One WebDriver session, spoken to over the plain HTTP protocol. */
export class WebDriverSession {
  constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  static async create(base: string, capabilities: unknown): Promise<WebDriverSession> {
    const value = await request<{ sessionId: string }>(base, 'POST', '/session', { capabilities });
    return new WebDriverSession(base, value.sessionId);
  }

  command<T>(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<T> {
    return request<T>(this.base, method, `/session/${this.id}${path}`, body);
  }

  navigate(url: string): Promise<null> {
    return this.command('POST', '/url', { url });
  }

  url(): Promise<string> {
    return this.command('GET', '/url');
  }

  async text(selector: string): Promise<string> {
    const element = await this.command<Record<string, string>>('POST', '/element', {
      using: 'css selector',
      value: selector,
    });
    return this.command('GET', `/element/${element[ELEMENT_KEY]}/text`);
  }

  /**
   * Runs an async function in the page and reports how it settled. The function is sent as
   * its source text, so it may only use its arguments and the page's globals.
   */
  run(fn: (...args: never[]) => Promise<unknown>, ...args: unknown[]): Promise<Settled> {
    const script = `const done = arguments[arguments.length - 1];
      (${fn.toString()})(...Array.prototype.slice.call(arguments, 0, -1)).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, error: error instanceof Error ? 'Error: ' + error.message : error }),
      );`;
    return this.command('POST', '/execute/async', { script, args });
  }

  /** The visible page as PNG bytes. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command<string>('GET', '/screenshot'), 'base64');
  }

  end(): Promise<null> {
    return this.command('DELETE', '');
  }
}

async function request<T>(base: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: method === 'POST' ? JSON.stringify(body ?? {}) : undefined,
  });
  const answer = (await response.json()) as { value: unknown };
  if (!response.ok) throw new Error(`WebDriver ${method} ${path} failed (${response.status}): ${JSON.stringify(answer.value)}`);
  return answer.value as T;
}

export interface RunningDriver {
  base: string;
  process: ChildProcess;
  /** What the driver and the programs it started wrote, for failure messages. */
  output(): string;
  stop(): Promise<void>;
}

/**
 * Starts WebKitWebDriver on a free loopback port and waits until it accepts sessions. The
 * programs it starts inherit `env` (by default this process's environment).
 */
export async function startDriver(env: NodeJS.ProcessEnv = process.env): Promise<RunningDriver> {
  const port = await freePort();
  const child = spawn(WEBDRIVER, [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'pipe', 'pipe'], env });
  let output = '';
  child.stdout!.on('data', (chunk) => (output += chunk));
  child.stderr!.on('data', (chunk) => (output += chunk));
  const base = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver to listen', async () => {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}: ${output}`);
    const status = await request<{ ready: boolean }>(base, 'GET', '/status');
    return status.ready ? true : undefined;
  });
  return {
    base,
    process: child,
    output: () => output,
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null || child.signalCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}

export interface ProcessInfo {
  pid: number;
  ppid: number;
  state: string;
  command: string;
}

function readProcess(pid: number): ProcessInfo | undefined {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name in parentheses may itself hold spaces and parentheses.
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ').trim();
    return { pid, ppid: Number(rest[1]), state: rest[0], command };
  } catch {
    return undefined;
  }
}

/** Every process below `root`, found through /proc. */
export function descendants(root: number): ProcessInfo[] {
  const all = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map((name) => readProcess(Number(name)))
    .filter((p): p is ProcessInfo => p !== undefined);
  const found: ProcessInfo[] = [];
  const parents = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of all) {
      if (parents.has(p.ppid) && !parents.has(p.pid)) {
        parents.add(p.pid);
        found.push(p);
        grew = true;
      }
    }
  }
  return found;
}

/** Whether the process still runs (an exited child not yet collected does not). */
export function isRunning(pid: number): boolean {
  const p = readProcess(pid);
  return p !== undefined && p.state !== 'Z' && p.state !== 'X';
}
