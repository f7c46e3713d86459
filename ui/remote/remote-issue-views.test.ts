import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import type { FailureKind, GitFailure } from '../shell/records';
import { RepoTab, type RemoteOp } from '../shell/repo-tab.svelte';
import RemoteHelpPanel from './RemoteHelpPanel.svelte';
import RemoteIssueStrip from './RemoteIssueStrip.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

function failure(kind: FailureKind, extra: Partial<GitFailure> = {}): GitFailure {
  return {
    kind,
    message: `fatal: ${kind} happened`,
    url: null,
    host: 'github.com',
    remote: 'origin',
    transport: 'https',
    ...extra,
  };
}

function tabWith(op: RemoteOp, error: GitFailure, open = false): RepoTab {
  const tab = new RepoTab(() => undefined);
  tab.repo = { path: '/work/repo', name: 'repo', head: 'main' };
  tab.remoteIssue = { op, error, at: 0 };
  tab.remoteIssueOpen = open;
  return tab;
}

function render(component: typeof RemoteIssueStrip | typeof RemoteHelpPanel, tab: RepoTab): () => void {
  const view = mount(component, { target: document.body, props: { tab } });
  flushSync();
  return () => unmount(view);
}

const text = (selector: string) => document.querySelector(selector)?.textContent?.replace(/\s+/g, ' ').trim() ?? null;
const buttons = () => [...document.querySelectorAll('button')].map((b) => b.textContent!.replace(/\s+/g, ' ').trim());

describe('the remote issue strip', () => {
  it.each<[FailureKind, RemoteOp, string, string]>([
    ['sso', 'push', "Push didn't go through · single sign-on needed for github.com", 'Retry push'],
    ['auth', 'fetch', "Fetch didn't go through · couldn't sign in to github.com", 'Retry fetch'],
    ['behind', 'push', "Push didn't go through · the remote has newer commits", 'Pull, then push'],
    ['rejected', 'push', "Push didn't go through · github.com refused it", 'Retry push'],
  ])('names a %s failure of a %s and offers its retry', (kind, op, strip, retry) => {
    const close = render(RemoteIssueStrip, tabWith(op, failure(kind)));
    expect(text('[data-testid="remote-strip"] .text')).toBe(strip);
    expect(buttons()).toEqual(['How to fix', retry, '']);
    close();
  });

  it('says a slow operation may be waiting for a sign-in window', () => {
    const tab = tabWith('pull', failure('auth'));
    tab.remoteIssue = null;
    tab.remoteOp = 'pull';
    tab.remoteSlow = true;
    const close = render(RemoteIssueStrip, tab);
    expect(text('[data-testid="remote-strip"] .text')).toBe(
      'Pulling is taking a while · if a sign-in window opened, finish it there and Tarn will carry on by itself.',
    );
    close();
  });
});

describe('the remote help panel', () => {
  it.each<[string, RemoteOp, GitFailure, string, string[], boolean]>([
    [
      'single sign-on with an address to authorize',
      'push',
      failure('sso', { url: 'https://github.com/orgs/acme/sso?authorization_request=1' }),
      'Single sign-on required',
      ['Authorize in Tarn', 'or use your browser', 'tokens'],
      false,
    ],
    ['single sign-on on another host', 'fetch', failure('sso', { host: 'git.example.com' }), 'Single sign-on required', ['Sign in to git.example.com'], false],
    ['a sign-in over SSH', 'fetch', failure('auth', { transport: 'ssh' }), 'Sign-in required', ['Open SSH keys in Tarn'], false],
    ['a refusal by the host', 'push', failure('rejected'), '', ['Open github.com in Tarn'], true],
    ['a failure Git explains alone', 'pull', failure('other'), '', [], true],
  ])('explains %s', (_, op, error, heading, controls, messageOpen) => {
    const close = render(RemoteHelpPanel, tabWith(op, error, true));
    if (heading) expect(text('h2')).toBe(heading);
    const shown = buttons();
    for (const control of controls) expect(shown).toContain(control);
    expect(shown.slice(-2)).toEqual(['Dismiss', `Retry ${op}`]);
    expect((document.querySelector('details.message') as HTMLDetailsElement).open).toBe(messageOpen);
    expect(text('[data-testid="git-message"]')).toBe(error.message);
    close();
  });
});
