import { errorText, normalizeFailure } from '../shell/errors';
import type { RemoteIssue, RemoteOp, ToastFn } from '../shell/repo-tab.svelte';

/** While waiting, access is checked this often. */
export const CHECK_EVERY_MS = 5000;
/** Unless forced, two checks are never closer than this. */
export const MIN_CHECK_GAP_MS = 2000;

/** What the watcher needs of a tab. */
export interface WatchedTab {
  readonly repo: { path: string } | null;
  remoteIssue: RemoteIssue | null;
  remoteIssueOpen: boolean;
  readonly toast: ToastFn;
  remote(op: RemoteOp): Promise<boolean>;
}

/** The core and window calls the watcher makes; tests stand in for them. */
export interface WatcherPorts {
  /** Resolves when the remote lets the user in; rejects with the failure otherwise. */
  checkAccess(path: string): Promise<unknown>;
  storeCredential(path: string, username: string, secret: string): Promise<unknown>;
  openWindow(url: string, title: string | null): Promise<unknown>;
  closeWindow(): Promise<unknown>;
  focusWindow(): Promise<unknown>;
  /** Subscribes to the sign-in window's events; gives the unsubscribe function. */
  listenWindow(callback: (payload: unknown) => void): () => void;
}

const CREDENTIAL_REFUSED: Record<string, string> = {
  sso: 'The token was saved, but your organization still needs to authorize it for single sign-on.',
  auth: "The remote didn't accept those credentials. Check the username and that the token can read and write repositories.",
};

/**
 * Waits while the user signs in to a remote, in the sign-in window or by storing a
 * token, and runs the failed operation again as soon as the remote lets them in.
 * One serves the whole application, for one tab at a time.
 */
export class SignInWatcher {
  status = $state<'idle' | 'waiting'>('idle');
  /** The tab it works for; kept after a stop so that tab can say "Not signed in yet.". */
  tab = $state.raw<WatchedTab | null>(null);
  op = $state<RemoteOp>('fetch');
  checking = $state(false);
  notYet = $state(false);
  saving = $state(false);
  credentialError = $state<string | null>(null);

  readonly #ports: WatcherPorts;
  #poll: ReturnType<typeof setInterval> | null = null;
  #unlisten: (() => void) | null = null;
  #lastCheck = -Infinity;
  #inFlight: Promise<boolean> | null = null;
  // Bumped by every start and stop, so a check that outlived its watch changes nothing.
  #watch = 0;

  constructor(ports: WatcherPorts) {
    this.#ports = ports;
  }

  waitsFor(tab: WatchedTab): boolean {
    return this.status === 'waiting' && this.tab === tab;
  }

  /** Opens `address` in the sign-in window and starts checking access. */
  async start(tab: WatchedTab, op: RemoteOp, address: string, title: string | null): Promise<void> {
    this.stop();
    this.tab = tab;
    this.op = op;
    this.notYet = false;
    this.status = 'waiting';
    const watch = this.#watch;
    this.#unlisten = this.#ports.listenWindow((payload) => {
      if (watch !== this.#watch) return;
      const event = (payload as { event?: unknown } | null)?.event;
      if (event === 'loaded') void this.check();
      else void this.#closed();
    });
    try {
      await this.#ports.openWindow(address, title);
    } catch (error) {
      if (watch === this.#watch) this.stop();
      tab.toast('error', "Couldn't open the sign-in window", errorText(error));
      return;
    }
    if (watch !== this.#watch) return;
    this.#poll = setInterval(() => void this.check(), CHECK_EVERY_MS);
  }

  /** Shows a page: an open window only navigates; otherwise watching starts. */
  async show(tab: WatchedTab, op: RemoteOp, address: string, title: string | null): Promise<void> {
    if (!this.waitsFor(tab)) return this.start(tab, op, address, title);
    try {
      await this.#ports.openWindow(address, title);
    } catch (error) {
      tab.toast('error', "Couldn't open the sign-in window", errorText(error));
    }
  }

  focus(): void {
    this.#ports.focusWindow().catch(() => undefined);
  }

  /** "Stop waiting": ends the watch and closes the window. */
  cancel(): void {
    this.stop();
    this.#ports.closeWindow().catch(() => undefined);
  }

  stop(): void {
    this.#watch++;
    if (this.#poll !== null) clearInterval(this.#poll);
    this.#poll = null;
    this.#unlisten?.();
    this.#unlisten = null;
    this.status = 'idle';
    this.checking = false;
  }

  /** Tests access once; answers whether the watch ended with access granted (or another failure). */
  check(forced = false): Promise<boolean> {
    const tab = this.tab;
    if (this.status !== 'waiting' || !tab?.repo || this.#inFlight) return Promise.resolve(false);
    const now = Date.now();
    if (!forced && now - this.#lastCheck < MIN_CHECK_GAP_MS) return Promise.resolve(false);
    this.#lastCheck = now;
    const run = this.#runCheck(tab, tab.repo.path).finally(() => (this.#inFlight = null));
    this.#inFlight = run;
    return run;
  }

  async #runCheck(tab: WatchedTab, path: string): Promise<boolean> {
    const watch = this.#watch;
    const op = this.op;
    this.checking = true;
    let stillRefused = false;
    try {
      await this.#ports.checkAccess(path);
    } catch (error) {
      const kind = normalizeFailure(error).kind;
      stillRefused = kind === 'sso' || kind === 'auth';
    }
    if (watch !== this.#watch) return false;
    this.checking = false;
    if (stillRefused) return false;
    // Any other failure counts as done: the retry shows its own panel.
    this.stop();
    this.#ports.closeWindow().catch(() => undefined);
    if (tab.remoteIssue) this.#succeed(tab, op);
    return true;
  }

  async #closed(): Promise<void> {
    if (this.status !== 'waiting') return;
    // A check already running decides first; the forced one follows it.
    if (this.#inFlight && (await this.#inFlight)) return;
    if (this.status !== 'waiting') return;
    if (!(await this.check(true)) && this.status === 'waiting') {
      this.stop();
      this.notYet = true;
    }
  }

  #succeed(tab: WatchedTab, op: RemoteOp): void {
    this.notYet = false;
    tab.remoteIssueOpen = false;
    tab.toast('success', 'Signed in', `Running ${op} again…`);
    void tab.remote(op);
  }

  /** Hands a username and token to Git's credential helper, then tries them. */
  async saveCredential(tab: WatchedTab, op: RemoteOp, username: string, token: string): Promise<boolean> {
    const path = tab.repo?.path;
    if (!path || this.saving) return false;
    this.saving = true;
    this.credentialError = null;
    try {
      try {
        await this.#ports.storeCredential(path, username, token);
      } catch (error) {
        this.credentialError = errorText(error);
        return false;
      }
      try {
        await this.#ports.checkAccess(path);
      } catch (error) {
        const failure = normalizeFailure(error);
        this.credentialError = CREDENTIAL_REFUSED[failure.kind] ?? failure.message;
        return false;
      }
      if (this.tab === tab && this.status === 'waiting') this.cancel();
      this.#succeed(tab, op);
      return true;
    } finally {
      this.saving = false;
    }
  }
}
