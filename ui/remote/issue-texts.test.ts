import { describe, expect, it } from 'vitest';
import type { GitFailure } from '../shell/records';
import { issueTexts, retryLabel } from './issue-texts';

function failure(kind: GitFailure['kind'], extra: Partial<GitFailure> = {}): GitFailure {
  return { kind, message: 'm', url: null, host: 'git.example.com', remote: 'origin', transport: 'https', ...extra };
}

const PUSH_SAFE = 'Nothing was pushed: your commits are safe on this computer.';

describe('issueTexts', () => {
  it.each([
    {
      name: 'sso',
      op: 'push' as const,
      failure: failure('sso'),
      want: {
        banner: "Push didn't go through",
        title: 'single sign-on needed for git.example.com',
        heading: 'Single sign-on required',
        lead: `git.example.com needs you to authorize your access through your organization's single sign-on (SSO) before Git can use it. ${PUSH_SAFE}`,
      },
    },
    {
      name: 'auth with remote and host',
      op: 'fetch' as const,
      failure: failure('auth'),
      want: {
        banner: "Fetch didn't go through",
        title: "couldn't sign in to git.example.com",
        heading: 'Sign-in required',
        lead: "Git couldn't sign in to origin (git.example.com): it needs credentials, or the ones it has were refused. Nothing was fetched.",
      },
    },
    {
      name: 'auth without a host',
      op: 'pull' as const,
      failure: failure('auth', { host: null }),
      want: {
        banner: "Pull didn't go through",
        title: "couldn't sign in to the remote",
        heading: 'Sign-in required',
        lead: "Git couldn't sign in to origin: it needs credentials, or the ones it has were refused. Nothing was pulled.",
      },
    },
    {
      name: 'behind',
      op: 'push' as const,
      failure: failure('behind'),
      want: {
        banner: "Push didn't go through",
        title: 'the remote has newer commits',
        heading: 'The remote has newer commits',
        lead: `Someone pushed to main before you. Pull their changes, then push again. ${PUSH_SAFE}`,
      },
    },
    {
      name: 'rejected',
      op: 'push' as const,
      failure: failure('rejected'),
      want: {
        banner: "Push didn't go through",
        title: 'git.example.com refused it',
        heading: 'The remote refused the push',
        lead: 'git.example.com rejected it, usually because the branch is protected or a server check failed. Push to a new branch and open a pull request instead, or see the details below.',
      },
    },
    {
      name: 'not-pushed without remote or host',
      op: 'push' as const,
      failure: failure('not-pushed', { host: null, remote: null }),
      want: {
        banner: "Push didn't go through",
        title: "your commits aren't on the remote yet",
        heading: "The push didn't finish",
        lead: "Git ended without an error, but some commits still aren't on the remote. This can happen when a sign-in step was interrupted. Try again; if it keeps happening, check the details below.",
      },
    },
    {
      name: 'network',
      op: 'fetch' as const,
      failure: failure('network'),
      want: {
        banner: "Fetch didn't go through",
        title: "couldn't reach git.example.com",
        heading: "Couldn't reach git.example.com",
        lead: 'Check your internet connection or VPN, then try again. Nothing was fetched.',
      },
    },
    {
      name: 'other',
      op: 'pull' as const,
      failure: failure('other'),
      want: {
        banner: "Pull didn't go through",
        title: 'git reported an error',
        heading: 'Pull failed',
        lead: "Nothing was pulled. Git's message is below.",
      },
    },
  ])('$name', ({ op, failure, want }) => {
    expect(issueTexts(op, failure, 'main')).toEqual(want);
  });

  it('says "this branch" without a current branch', () => {
    expect(issueTexts('push', failure('behind'), null).lead).toMatch(/^Someone pushed to this branch before you\./);
  });

  it.each([
    ['behind', 'push', 'Pull, then push'],
    ['auth', 'fetch', 'Retry fetch'],
    ['rejected', 'push', 'Retry push'],
  ] as const)('offers the primary action for %s', (kind, op, label) => {
    expect(retryLabel(op, kind)).toBe(label);
  });
});
