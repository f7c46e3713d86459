import { errorText } from '../shell/errors';
import type { Release as ReleaseBase } from '../shell/records';
import { readStored, writeStored } from '../shell/stored';
import { isNewer } from './versions';

export interface Release extends ReleaseBase {
  version: string;
  date: string | null;
  notes: string[];
  url: string;
}

export interface StoredUpdates {
  lastCheck: number;
  skipped: string | null;
  latest: Release | null;
}

/** What the notice needs from the core and the window; tests stand in for it. */
export interface UpdateSource {
  appVersion(): Promise<string>;
  checkForUpdate(): Promise<{ current: string; latest: Release }>;
  openUrl(url: string): Promise<unknown>;
  /** Whether the page runs inside the application shell; checks happen only there. */
  inShell(): boolean;
  now(): number;
  load(): StoredUpdates;
  store(record: StoredUpdates): void;
}

export const UPDATES_KEY = 'tarn.updates';
export const CHECK_INTERVAL_MS = 12 * 60 * 60 * 1000;
export const TIMER_PERIOD_MS = 60 * 60 * 1000;

/** The stored record, with anything unreadable in it replaced by its default. */
export function readUpdates(value: unknown): StoredUpdates {
  const record = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  const latest = record.latest as Release | null | undefined;
  return {
    lastCheck: typeof record.lastCheck === 'number' && Number.isFinite(record.lastCheck) ? record.lastCheck : 0,
    skipped: typeof record.skipped === 'string' ? record.skipped : null,
    latest:
      latest && typeof latest === 'object' && typeof latest.version === 'string' && typeof latest.url === 'string'
        ? { ...latest, date: latest.date ?? null, notes: Array.isArray(latest.notes) ? latest.notes : [] }
        : null,
  };
}

/** Whether an automatic check may ask again: twelve hours after the last answer. */
export function checkIsDue(now: number, lastCheck: number): boolean {
  return now - lastCheck >= CHECK_INTERVAL_MS;
}

/** The release worth announcing: newer than the running version and not skipped. */
export function availableRelease(latest: Release | null, current: string | null, skipped: string | null): Release | null {
  if (!latest || current === null) return null;
  if (!isNewer(latest.version, current)) return null;
  return latest.version === skipped ? null : latest;
}

/** The running version, the last release heard of, and the notice that announces it. */
export class UpdateNotice {
  current = $state<string | null>(null);
  latest = $state<Release | null>(null);
  skipped = $state<string | null>(null);
  checking = $state(false);
  status = $state<string | null>(null);
  dialogOpen = $state(false);
  available = $derived(availableRelease(this.latest, this.current, this.skipped));

  #source: UpdateSource;
  #lastCheck: number;

  constructor(source: UpdateSource) {
    this.#source = source;
    const stored = source.load();
    this.#lastCheck = stored.lastCheck;
    this.skipped = stored.skipped;
    this.latest = stored.latest;
  }

  async init(): Promise<void> {
    try {
      this.current = await this.#source.appVersion();
    } catch {
      this.current = null;
    }
  }

  async check(manual: boolean): Promise<void> {
    const source = this.#source;
    if (!source.inShell() || this.checking) return;
    if (!manual && !checkIsDue(source.now(), this.#lastCheck)) return;
    this.checking = true;
    if (manual) this.status = null;
    try {
      const { current, latest } = await source.checkForUpdate();
      this.current = current;
      this.latest = latest;
      this.#lastCheck = source.now();
      if (manual) {
        if (this.skipped === latest.version) this.skipped = null;
        this.status = isNewer(latest.version, current)
          ? `Tarn ${latest.version} is available.`
          : `You're on the latest version (${current}).`;
      }
      this.#save();
    } catch (error) {
      if (manual) this.status = errorText(error);
    } finally {
      this.checking = false;
    }
  }

  skip(): void {
    this.skipped = this.latest?.version ?? null;
    this.#save();
    this.dialogOpen = false;
  }

  download(): void {
    const release = this.available ?? this.latest;
    if (release) void this.#source.openUrl(release.url).catch(() => {});
    this.dialogOpen = false;
  }

  /**
   * Checks now and every hour while `enabled` says so; each automatic check
   * still waits out the twelve hours. Returns the stop.
   */
  schedule(): () => void {
    void this.check(false);
    const timer = setInterval(() => void this.check(false), TIMER_PERIOD_MS);
    return () => clearInterval(timer);
  }

  #save(): void {
    this.#source.store({ lastCheck: this.#lastCheck, skipped: this.skipped, latest: $state.snapshot(this.latest) });
  }
}

/** The notice's ties to the running window: the core's commands, local storage and the clock. */
export function windowUpdateSource(
  invoke: <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>,
  inShell: () => boolean,
): UpdateSource {
  return {
    appVersion: () => invoke<string>('app_version'),
    checkForUpdate: () => invoke<{ current: string; latest: Release }>('check_for_update'),
    openUrl: (url) => invoke('open_url', { url }),
    inShell,
    now: () => Date.now(),
    load: () => readUpdates(readStored<unknown>(UPDATES_KEY, {})),
    store: (record) => writeStored(UPDATES_KEY, record),
  };
}
