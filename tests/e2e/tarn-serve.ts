import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import { resolve } from 'node:path';

export const TARN_BINARY = process.env.TARN_BINARY ?? resolve(__dirname, '../../build/tarn');

export interface ServedTarn {
  /** The address `tarn serve` printed, with the per-launch key in its fragment. */
  address: string;
  origin: string;
  key: string;
  stop(): Promise<void>;
}

/**
 * Starts `tarn serve` on a free loopback port and waits for the address it prints.
 * `env` adds to (or replaces) this process's variables for the served one: its own HOME, say.
 */
export async function serveTarn(folder?: string, env?: NodeJS.ProcessEnv): Promise<ServedTarn> {
  const args = ['serve', '--port', '0', ...(folder ? [folder] : [])];
  const child: ChildProcess = spawn(TARN_BINARY, args, {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: env ? { ...process.env, ...env } : process.env,
  });
  const lines = createInterface({ input: child.stdout! });
  const address = await new Promise<string>((done, fail) => {
    child.once('exit', (code) => fail(new Error(`tarn serve exited with ${code}`)));
    lines.once('line', done);
  });
  const url = new URL(address);
  return {
    address,
    origin: url.origin,
    key: decodeURIComponent(url.hash.slice('#key='.length)),
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}
