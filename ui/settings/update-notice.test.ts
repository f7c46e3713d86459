import { describe, expect, it, vi } from 'vitest';
import {
  CHECK_INTERVAL_MS,
  TIMER_PERIOD_MS,
  UpdateNotice,
  readUpdates,
  type Release,
  type StoredUpdates,
  type UpdateSource,
} from './update-notice.svelte';

function release(version: string, extra: Partial<Release> = {}): Release {
  return { version, date: null, notes: [], url: `https://tarn.example/${version}`, ...extra };
}

/** A core that answers with whatever release `serving` holds, and a clock the test moves. */
function fakeSource(start: Partial<StoredUpdates> = {}) {
  const state = {
    clock: 100 * CHECK_INTERVAL_MS,
    serving: release('0.3.0') as Release | Error,
    requests: 0,
    opened: [] as string[],
    stored: { lastCheck: 0, skipped: null, latest: null, ...start } as StoredUpdates,
  };
  const source: UpdateSource = {
    appVersion: async () => '0.2.0',
    checkForUpdate: async () => {
      state.requests++;
      if (state.serving instanceof Error) throw state.serving.message;
      return { current: '0.2.0', latest: state.serving };
    },
    openUrl: async (url) => void state.opened.push(url),
    inShell: () => true,
    now: () => state.clock,
    load: () => structuredClone(state.stored),
    store: (record) => (state.stored = structuredClone(record)),
  };
  return { state, source };
}

describe('the update gate', () => {
  it('asks automatically at most every twelve hours; a manual check always asks', async () => {
    const { state, source } = fakeSource();
    const notice = new UpdateNotice(source);
    await notice.check(false);
    state.clock += TIMER_PERIOD_MS;
    await notice.check(false);
    expect(state.requests).toBe(1);
    await notice.check(true);
    expect(state.requests).toBe(2);
    state.clock += CHECK_INTERVAL_MS;
    await notice.check(false);
    expect(state.requests).toBe(3);
    expect(state.stored.lastCheck).toBe(state.clock);
  });

  it('never asks outside the shell, nor while a check runs', async () => {
    const { state, source } = fakeSource();
    const outside = new UpdateNotice({ ...source, inShell: () => false });
    await outside.check(true);
    expect(state.requests).toBe(0);
    const notice = new UpdateNotice(source);
    await Promise.all([notice.check(true), notice.check(true)]);
    expect(state.requests).toBe(1);
  });

  it('counts the hours from the stored last check across restarts', async () => {
    const { state, source } = fakeSource();
    await new UpdateNotice(source).check(false);
    state.clock += CHECK_INTERVAL_MS - 1;
    await new UpdateNotice(source).check(false);
    expect(state.requests).toBe(1);
  });
});

describe('the notice', () => {
  it('announces a newer release, keeps it across restarts and hides a skipped one until asked again', async () => {
    const { state, source } = fakeSource();
    const notice = new UpdateNotice(source);
    await notice.init();
    await notice.check(false);
    expect(notice.available?.version).toBe('0.3.0');

    const restarted = new UpdateNotice(source);
    await restarted.init();
    expect(restarted.available?.version).toBe('0.3.0');
    restarted.dialogOpen = true;
    restarted.skip();
    expect(restarted.dialogOpen).toBe(false);
    expect(restarted.available).toBeNull();
    expect(state.stored.skipped).toBe('0.3.0');

    await restarted.check(true);
    expect(restarted.skipped).toBeNull();
    expect(restarted.available?.version).toBe('0.3.0');
    expect(restarted.status).toBe('Tarn 0.3.0 is available.');
  });

  it('shows a later version after a skipped one', async () => {
    const { state, source } = fakeSource({ skipped: '0.3.0' });
    const notice = new UpdateNotice(source);
    await notice.init();
    state.serving = release('0.4.0');
    await notice.check(false);
    expect(notice.available?.version).toBe('0.4.0');
  });

  it('reports the outcome of a manual check, and keeps automatic failures quiet', async () => {
    const { state, source } = fakeSource();
    const notice = new UpdateNotice(source);
    state.serving = release('v0.2.0');
    await notice.check(true);
    expect(notice.status).toBe("You're on the latest version (0.2.0).");
    expect(notice.available).toBeNull();

    state.serving = new Error('The Tarn website answered 500 Internal Server Error.');
    state.clock += CHECK_INTERVAL_MS;
    await notice.check(false);
    expect(notice.status).toBe("You're on the latest version (0.2.0).");
    await notice.check(true);
    expect(notice.status).toBe('The Tarn website answered 500 Internal Server Error.');
    expect(notice.checking).toBe(false);
  });

  it('downloads the announced release and closes the dialog', async () => {
    const { state, source } = fakeSource();
    const notice = new UpdateNotice(source);
    await notice.init();
    await notice.check(true);
    notice.dialogOpen = true;
    notice.download();
    await vi.waitFor(() => expect(state.opened).toEqual(['https://tarn.example/0.3.0']));
    expect(notice.dialogOpen).toBe(false);
  });
});

describe('readUpdates', () => {
  it.each([
    ['nothing stored', null, { lastCheck: 0, skipped: null, latest: null }],
    ['the wrong types', { lastCheck: 'soon', skipped: 3, latest: { version: 1 } }, { lastCheck: 0, skipped: null, latest: null }],
    [
      'a release without notes or date',
      { lastCheck: 5, skipped: '0.3.0', latest: { version: '0.4.0', url: 'https://x/' } },
      { lastCheck: 5, skipped: '0.3.0', latest: { version: '0.4.0', url: 'https://x/', date: null, notes: [] } },
    ],
  ])('reads %s', (_name, stored, expected) => {
    expect(readUpdates(stored)).toEqual(expected);
  });
});
