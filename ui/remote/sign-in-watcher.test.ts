import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../testing/fake-core';
import type { GitFailure } from '../shell/records';
import type { RemoteIssue, RemoteOp } from '../shell/repo-tab.svelte';
import { CHECK_EVERY_MS, MIN_CHECK_GAP_MS, SignInWatcher, type WatchedTab, type WatcherPorts } from './sign-in-watcher.svelte';

const refused = (kind: GitFailure['kind']): GitFailure => ({
  kind,
  message: `${kind} failure`,
  url: null,
  host: 'git.example.com',
  remote: 'origin',
  transport: 'https',
});

interface Rig {
  watcher: SignInWatcher;
  tab: WatchedTab & { runs: RemoteOp[]; toasts: string[] };
  /** Each access check, answered by `answer` unless a test holds it. */
  checks: number[];
  answer: () => Promise<unknown>;
  windowEvent: ((payload: unknown) => void) | null;
  closed: number;
}

let rig: Rig;

function makeRig(): Rig {
  const issue: RemoteIssue = { op: 'push', error: refused('auth'), at: 0 };
  const tab = {
    repo: { path: '/repo' },
    remoteIssue: issue as RemoteIssue | null,
    remoteIssueOpen: true,
    runs: [] as RemoteOp[],
    toasts: [] as string[],
    toast: (_kind: string, title: string, message?: string) => void tab.toasts.push(`${title}: ${message ?? ''}`),
    remote: async (op: RemoteOp) => (tab.runs.push(op), true),
  };
  const r: Rig = {
    tab,
    checks: [],
    answer: () => Promise.reject(refused('auth')),
    windowEvent: null,
    closed: 0,
    watcher: null as unknown as SignInWatcher,
  };
  const ports: WatcherPorts = {
    checkAccess: () => (r.checks.push(Date.now()), r.answer()),
    storeCredential: async () => null,
    openWindow: async () => null,
    closeWindow: async () => void r.closed++,
    focusWindow: async () => true,
    listenWindow: (callback) => ((r.windowEvent = callback), () => (r.windowEvent = null)),
  };
  r.watcher = new SignInWatcher(ports);
  return r;
}

beforeEach(() => {
  vi.useFakeTimers({ now: 100_000 });
  rig = makeRig();
});

afterEach(() => {
  rig.watcher.stop();
  vi.useRealTimers();
});

const start = () => rig.watcher.start(rig.tab, 'push', 'https://git.example.com', 'Sign in');

describe('the sign-in watcher', () => {
  it('checks every 5000 ms while waiting and not at all once stopped', async () => {
    await start();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS - 1);
    expect(rig.checks).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 2);
    expect(rig.checks).toEqual([105_000, 110_000, 115_000]);
    rig.watcher.cancel();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 3);
    expect(rig.checks).toHaveLength(3);
    expect(rig.windowEvent).toBeNull();
  });

  it('never checks twice within 2000 ms unless forced', async () => {
    await start();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    // Page loads right after the poll's check are too soon; the gap's end is not.
    for (const wait of [0, MIN_CHECK_GAP_MS - 1, 1]) {
      await vi.advanceTimersByTimeAsync(wait);
      rig.windowEvent!({ event: 'loaded', url: 'https://git.example.com/next' });
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(rig.checks).toEqual([105_000, 107_000]);
    expect(await rig.watcher.check(true)).toBe(false);
    expect(rig.checks).toEqual([105_000, 107_000, 107_000]);
  });

  it('runs one check at a time', async () => {
    const held = deferred<unknown>();
    rig.answer = () => held.promise;
    await start();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 3);
    expect(await rig.watcher.check(true)).toBe(false);
    expect(rig.checks).toHaveLength(1);
    expect(rig.watcher.checking).toBe(true);
    held.reject(refused('sso'));
    await vi.advanceTimersByTimeAsync(0);
    expect(rig.watcher.checking).toBe(false);
    expect(rig.watcher.status).toBe('waiting');
  });

  it.each([
    { name: 'access works', answer: () => Promise.resolve(null) },
    { name: 'the check fails for another reason', answer: () => Promise.reject(refused('network')) },
  ])('stops, closes the window and runs the operation again when $name', async ({ answer }) => {
    await start();
    rig.answer = answer;
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    expect(rig.watcher.status).toBe('idle');
    expect(rig.closed).toBe(1);
    expect(rig.tab.remoteIssueOpen).toBe(false);
    expect(rig.tab.toasts).toEqual(['Signed in: Running push again…']);
    expect(rig.tab.runs).toEqual(['push']);
  });

  it('checks at once when the window closes, and says "not yet" when access still fails', async () => {
    await start();
    await vi.advanceTimersByTimeAsync(MIN_CHECK_GAP_MS + 500);
    rig.windowEvent!({ event: 'loaded', url: 'https://git.example.com' });
    rig.windowEvent!({ event: 'closed', url: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(rig.checks).toEqual([102_500, 102_500]);
    expect(rig.watcher.status).toBe('idle');
    expect(rig.watcher.notYet).toBe(true);
    expect(rig.tab.runs).toEqual([]);
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 2);
    expect(rig.checks).toHaveLength(2);
  });

  it('retries when the window closes after access was granted', async () => {
    await start();
    rig.answer = () => Promise.resolve(null);
    rig.windowEvent!({ event: 'closed', url: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(rig.watcher.notYet).toBe(false);
    expect(rig.tab.runs).toEqual(['push']);
  });

  it('drops a check that outlived its watch', async () => {
    const held = deferred<unknown>();
    rig.answer = () => held.promise;
    await start();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    rig.watcher.cancel();
    held.resolve(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(rig.tab.runs).toEqual([]);
  });

  it.each([
    { kind: 'auth' as const, text: "The remote didn't accept those credentials. Check the username and that the token can read and write repositories." },
    { kind: 'sso' as const, text: 'The token was saved, but your organization still needs to authorize it for single sign-on.' },
    { kind: 'network' as const, text: 'network failure' },
  ])('keeps the form open with a reason when a stored token is refused ($kind)', async ({ kind, text }) => {
    rig.answer = () => Promise.reject(refused(kind));
    expect(await rig.watcher.saveCredential(rig.tab, 'push', 'ana', 'tok')).toBe(false);
    expect(rig.watcher.credentialError).toBe(text);
    expect(rig.watcher.saving).toBe(false);
    expect(rig.tab.runs).toEqual([]);
  });

  it('runs the operation again once a stored token works', async () => {
    rig.answer = () => Promise.resolve(null);
    expect(await rig.watcher.saveCredential(rig.tab, 'push', 'ana', 'tok')).toBe(true);
    expect(rig.watcher.credentialError).toBeNull();
    expect(rig.tab.runs).toEqual(['push']);
  });
});
