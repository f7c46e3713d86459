import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export interface KeyringSession {
  /** Variables that put a program on the private bus, with its own home: pass them to `serveTarn`. */
  env: NodeJS.ProcessEnv;
  stop(): Promise<void>;
}

function stopChild(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done();
    child.once('exit', () => done());
    child.kill('SIGTERM');
  });
}

/** Resolves once `gdbus` sees the name on the bus; the daemon claims it when it is ready. */
function waitForName(env: NodeJS.ProcessEnv, name: string): Promise<void> {
  return new Promise((done, fail) => {
    const wait = spawn('gdbus', ['wait', '--session', '--timeout', '20', name], { env, stdio: 'ignore' });
    wait.once('exit', (code) => (code === 0 ? done() : fail(new Error(`${name} did not appear on the bus`))));
  });
}

/**
 * A D-Bus session of its own with an unlocked Secret Service keyring, in a
 * fresh home, the way the desktop tests run (scripts/with-desktop-session.sh).
 * It outlives the programs started in it, so a key stored by one run of
 * `tarn serve` is there for the next.
 */
export async function startKeyringSession(): Promise<KeyringSession> {
  const home = mkdtempSync('/var/tmp/tarn-keyring-home-');
  const runtime = join(home, 'runtime');
  mkdirSync(runtime, { mode: 0o700 });
  const base: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: runtime,
    NO_AT_BRIDGE: '1',
  };
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { env: base, stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise<string>((done, fail) => {
    bus.once('exit', (code) => fail(new Error(`dbus-daemon exited with ${code}`)));
    createInterface({ input: bus.stdout! }).once('line', done);
  });
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: address.trim() };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  keyring.stdin!.end('pw');
  await waitForName(env, 'org.freedesktop.secrets');
  return {
    env,
    async stop() {
      await stopChild(keyring);
      await stopChild(bus);
      rmSync(home, { recursive: true, force: true });
    },
  };
}
